// Scripted runs: trainee actions played into the live program, for demonstrations and screenshots.
#include "ui/qt/script.h"

#include "ui/qt/exercise_seat.h"

#include <QAbstractButton>
#include <QAction>
#include <QGuiApplication>
#include <QScreen>
#include <QTabWidget>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTreeWidget>
#include <QToolButton>
#include <cstdio>
#include <functional>
#include <memory>

#include "app/sim.h"
#include "lesson/lesson.h"
#include "ui/qt/debrief_window.h"
#include "ui/qt/latency_probe.h"
#include "ui/qt/main_window.h"
#include "ui/qt/map_widget.h"
#include "ui/qt/qt_ui.h"
#include "ui/qt/small_windows.h"

namespace torvex {

Script::Script(const QString& steps, Sim& sim, QtUi& ui, MainWindow& main, SplashWindow& splash)
    : steps_(steps.split(';', Qt::SkipEmptyParts)), sim_(sim), ui_(ui), main_(main), splash_(splash) {
    connect(&timer_, &QTimer::timeout, this, &Script::Tick);
    timer_.start(50);
}

QString Script::UnknownStep(const QString& steps) {
    static const QStringList known = {
        "splash", "ok", "open", "play", "pause", "stop", "replay", "back", "forward", "wait", "until-stopped",
        "until-told", "legend", "initcond", "fuel", "shot", "shot-legend", "shot-initcond", "shot-fuel",
        "shot-screen", "latency", "menu", "click", "row", "line", "unpaced", "debrief", "shot-debrief",
        "debrief-page", "intent", "join", "join-dialog", "quit"};
    for (const QString& s : steps.split(';', Qt::SkipEmptyParts)) {
        const QString step = s.trimmed();
        if (!step.isEmpty() && !known.contains(step.section(' ', 0, 0))) return step;
    }
    return {};
}

void Script::Fail(const QString& why) {
    failed_ = true;
    std::fprintf(stderr, "torvex: script: %s\n", qPrintable(why));
}

void Script::Tick() {
    while (next_ < steps_.size()) {
        const QString step = steps_[next_].trimmed();
        const QString word = step.section(' ', 0, 0);
        if (word == "wait" || word == "until-stopped" || word == "until-told" || word == "ok") {
            if (!RunStep(step)) return;
        } else {
            // Actions run from their own timer event: one that opens a modal window must not hold up
            // this timer, whose later steps may be the ones that answer it.
            QTimer::singleShot(0, this, [this, step] { RunStep(step); });
            ++next_;
            inWait_ = false;
            return;
        }
        ++next_;
        inWait_ = false;
    }
    timer_.stop();
}

bool Script::RunStep(const QString& step) {
    const QString word = step.section(' ', 0, 0);
    const QString arg = step.section(' ', 1).trimmed();
    auto click = [&](Control c) {
        if (auto* b = qobject_cast<QAbstractButton*>(main_.Widget(c))) b->click();
    };
    auto shoot = [&](QWidget* w) {
        if (!w || !w->grab().save(arg)) Fail(step + ": could not save " + arg);
    };
    if (word == "wait" || word == "until-stopped" || word == "until-told") {
        if (!inWait_) {
            inWait_ = true;
            waiting_.start();
        }
        const bool timeUp = waiting_.elapsed() >= static_cast<qint64>(arg.toDouble() * 1000);
        if (word == "until-stopped") return timeUp || sim_.run.RunState != "RUN";
        if (word == "until-told") return timeUp || !main_.TellingAgain();
        return timeUp;
    }
    if (word == "ok") {  // answers the open message box
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) {
            // An instructor's message is not modal: it stands beside the running window.
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                    box->accept();
                    return true;
                }
            return false;
        }
        if (auto* box = qobject_cast<QMessageBox*>(modal))
            box->accept();
        else
            modal->close();
    } else if (word == "splash") {
        splash_.Dismiss();
    } else if (word == "open") {
        ui_.presetFileAnswers.push_back(arg.toStdString());
        OpenLesson(sim_);
    } else if (word == "join") {  // join ADDRESS CODE NAME: as the dialog would, with these answers
        // The name is the rest of the step; quotes around it, as a shell habit would put them, are not part of it.
        QString name = step.section(' ', 3).trimmed();
        if (name.size() >= 2 && name.startsWith('"') && name.endsWith('"')) name = name.mid(1, name.size() - 2).trimmed();
        QString error;
        if (!main_.Exercise().Join(step.section(' ', 1, 1), step.section(' ', 2, 2), name, &error))
            Fail(step + ": " + error);
    } else if (word == "join-dialog") {
        main_.Exercise().AskAndJoin();
    } else if (word == "play") {
        click(Control::btnPlay);
    } else if (word == "pause") {
        click(Control::btnPause);
    } else if (word == "stop") {
        click(Control::btnStop);
    } else if (word == "replay") {
        click(Control::cmdReplay);
    } else if (word == "back" || word == "forward") {
        QToolButton* arrow = word == "back" ? main_.ReplayBackArrow() : main_.ReplayForwardArrow();
        for (int i = 0, n = std::max(1, arg.toInt()); i < n; ++i) arrow->click();
    } else if (word == "legend") {
        main_.OpenLegend();
    } else if (word == "initcond") {
        main_.OpenInitialConditions();
    } else if (word == "fuel") {
        main_.OpenActiveFuel();
    } else if (word == "shot") {
        shoot(&main_);
    } else if (word == "shot-legend") {
        shoot(main_.Legend());
    } else if (word == "shot-initcond") {
        shoot(main_.InitCond());
    } else if (word == "shot-fuel") {
        shoot(main_.ActiveFuel());
    } else if (word == "debrief") {
        main_.OpenDebrief();
    } else if (word == "shot-debrief") {
        shoot(main_.Debrief());
    } else if (word == "debrief-page") {  // the debrief's page of that title
        if (DebriefWindow* d = main_.Debrief())
            for (int i = 0; i < d->Pages()->count(); ++i)
                if (d->Pages()->tabText(i) == arg) d->Pages()->setCurrentIndex(i);
    } else if (word == "unpaced") {  // the rest of the run as fast as it goes, for demonstrations
        sim_.unpaced = true;
    } else if (word == "shot-screen") {
        QScreen* screen = QGuiApplication::primaryScreen();
        if (!screen || !screen->grabWindow(0).save(arg)) Fail(step + ": could not save " + arg);
    } else if (word == "latency") {
        StartLatencyProbe(this, arg.toDouble(), "torvex", stderr);
    } else if (word == "menu") {  // a main-window menu item by its name, as if chosen (mnuHillshade)
        if (QAction* a = main_.findChild<QAction*>(arg); a && a->isEnabled())
            a->trigger();
        else
            Fail(step + (a ? ": not available now" : ": no such menu item"));
    } else if (word == "click") {  // any button of any window, by its name
        QAbstractButton* button = nullptr;
        for (QWidget* w : QApplication::allWidgets()) {
            auto* b = qobject_cast<QAbstractButton*>(w);
            if (b && !button && b->objectName() == arg && b->isVisible() && b->isEnabled()) button = b;
        }
        if (button)
            button->click();
        else
            Fail(step + ": no such button shown and enabled");
    } else if (word == "row") {  // a row of the list in the open modal window
        QWidget* modal = QApplication::activeModalWidget();
        if (QTreeWidget* list = modal ? modal->findChild<QTreeWidget*>() : nullptr) {
            if (QTreeWidgetItem* item = list->topLevelItem(arg.toInt())) {
                list->setCurrentItem(item);
                emit list->itemClicked(item, 0);
            }
        }
    } else if (word == "line") {  // press, drag and release on the map from point to point
        const QStringList n = arg.split(' ', Qt::SkipEmptyParts);
        QWidget* map = main_.Map();
        auto send = [map](QEvent::Type type, QPointF at, Qt::MouseButtons held) {
            QMouseEvent e(type, at, map->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          held, Qt::NoModifier);
            QCoreApplication::sendEvent(map, &e);
        };
        for (qsizetype i = 0; i + 3 < n.size(); i += 2) {
            const QPointF a(n[i].toDouble(), n[i + 1].toDouble()), b(n[i + 2].toDouble(), n[i + 3].toDouble());
            send(QEvent::MouseButtonPress, a, Qt::LeftButton);
            for (int k = 1; k <= 8; ++k) send(QEvent::MouseMove, a + (b - a) * (k / 8.0), Qt::LeftButton);
            send(QEvent::MouseButtonRelease, b, Qt::NoButton);
        }
    } else if (word == "intent") {  // types the rest of the step as the intent: the open list's, or the Resource panel's
        QWidget* modal = QApplication::activeModalWidget();
        QLineEdit* field = modal ? modal->findChild<QLineEdit*>("txtListIntent") : main_.Intent();
        if (field) field->setText(arg);
    } else if (word == "quit") {
        // The script's author chose to end here: nothing to ask. A modal window open (a resource
        // list) runs a loop of its own that the main window's close would wait on for ever.
        while (QWidget* modal = QApplication::activeModalWidget()) {
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            else
                modal->close();
            if (QApplication::activeModalWidget() == modal) break;  // it would not go
        }
        main_.Exercise().Leave();
        main_.close();
    } else {
        Fail(step + ": unknown step");
    }
    return true;
}

}  // namespace torvex
