// The About box of Torvex's windows: which program, its version and its licence.
#pragma once

#include <QMessageBox>
#include <QString>
#include <QWidget>

#include "torvex_version.h"

namespace torvex {

// Opens beside the window without holding it up, so that a run or an exercise goes on; it is
// deleted when closed. Asked again while it is open, the same box comes to the front.
inline QMessageBox* ShowAbout(QWidget* parent, const QString& program, const QString& what) {
    if (auto* open = parent->findChild<QMessageBox*>("frmAbout"); open && open->isVisible()) {
        open->raise();
        return open;
    }
    auto* box = new QMessageBox(QMessageBox::Information, "About " + program,
                                QString("<b>%1 %2</b><p>%3</p><p>Free software under the Apache License, Version 2.0.</p>")
                                    .arg(program.toHtmlEscaped(), TORVEX_VERSION, what.toHtmlEscaped()),
                                QMessageBox::Ok, parent);
    box->setObjectName("frmAbout");
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->show();
    return box;
}

}  // namespace torvex
