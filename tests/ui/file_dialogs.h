// Qt's own file dialogs answered as a trainee answers them, under a home folder of the test's own.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "support/lesson_bytes.h"

namespace torvex::test {

// HOME and the XDG settings and data folders point into a fresh folder for the life of the object,
// so that anything Qt would keep for the trainee shows there.
class ScopedHome {
public:
    explicit ScopedHome(const std::filesystem::path& home) : home_(home) {
        std::filesystem::create_directories(home_);
    }
    // Every file and folder below it.
    std::vector<std::string> Written() const {
        std::vector<std::string> written;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(home_))
            written.push_back(entry.path().string());
        return written;
    }

private:
    std::filesystem::path home_;
    ScopedEnv home{"HOME", home_.string()};
    ScopedEnv config{"XDG_CONFIG_HOME", (home_ / ".config").string()};
    ScopedEnv data{"XDG_DATA_HOME", (home_ / ".local" / "share").string()};
};

// From now until Stop, each file dialog that comes up gets the next of names typed into its name
// box and is accepted, as its button does; once the names are used up, one is cancelled. Should a
// window the test does not expect come up (Qt's own "not found" box), it is closed after 10 s.
class FileDialogAnswers {
public:
    explicit FileDialogAnswers(std::deque<std::string> names) : names_(std::move(names)) {
        answer_.setInterval(10);
        QObject::connect(&answer_, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible()) return;
            ++dialogs;
            folders.push_back(dialog->directory().absolutePath().toStdString());
            filters.push_back(dialog->nameFilters().join(";;").toStdString());
            if (names_.empty()) {
                static_cast<QDialog*>(dialog)->reject();
                return;
            }
            auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
            ASSERT_NE(name, nullptr);
            name->setText(QString::fromStdString(names_.front()));
            names_.pop_front();
            static_cast<QDialog*>(dialog)->accept();
        });
        answer_.start();
        guard_.setSingleShot(true);
        QObject::connect(&guard_, &QTimer::timeout, [] {
            while (QWidget* m = QApplication::activeModalWidget()) m->close();
        });
        guard_.start(10000);
    }
    void Stop() {
        answer_.stop();
        guard_.stop();
    }

    int dialogs = 0;  // the file dialogs that came up
    std::vector<std::string> folders;  // the folder each one started in
    std::vector<std::string> filters;  // the filters each one offered

private:
    std::deque<std::string> names_;
    // Owned here: they die with the object instead of firing in a later test.
    QTimer answer_;
    QTimer guard_;
};

// Save Debrief's question for the course records, answered with a name and a date (empty: left as
// offered) and accepted; `asked` counts the times it came up and `offered` keeps what it offered.
class CourseRecordAnswer {
public:
    CourseRecordAnswer(std::string trainee, std::string date) : trainee_(std::move(trainee)), date_(std::move(date)) {
        answer_.setInterval(10);
        QObject::connect(&answer_, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible() || dialog->objectName() != "frmCourseRecord") return;
            ++asked;
            auto* name = dialog->findChild<QLineEdit*>("txtTrainee");
            auto* date = dialog->findChild<QLineEdit*>("txtDate");
            ASSERT_NE(name, nullptr);
            ASSERT_NE(date, nullptr);
            offered = {name->text().toStdString(), date->text().toStdString()};
            if (!trainee_.empty()) name->setText(QString::fromStdString(trainee_));
            if (!date_.empty()) date->setText(QString::fromStdString(date_));
            dialog->accept();
        });
        answer_.start();
    }

    int asked = 0;
    std::pair<std::string, std::string> offered;

private:
    std::string trainee_, date_;
    QTimer answer_;
};

}  // namespace torvex::test
