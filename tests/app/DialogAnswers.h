#pragma once
// Answers to the modal windows a test's clicks open in the main window: the
// message boxes (confirmed or not, what each said kept) and the file dialogs
// (a path chosen as a user types it).
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>
#include <algorithm>
#include <string>
#include <vector>

#include "app/MsgWnd.h"
#include "ui/PaintManager.h"

namespace apptest {

// Answers every message box the window runs while it lives, confirming or
// not, and keeps what each one said. With a list of answers the boxes get
// them in turn, the last one from then on.
class BoxAnswers {
  public:
    explicit BoxAnswers(bool confirm) : BoxAnswers(std::vector<bool>{confirm}) {}
    explicit BoxAnswers(std::vector<bool> answers) : answers_(std::move(answers)) {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Answer(); });
        timer_.start();
    }
    std::vector<std::string> said;

  private:
    void Answer() {
        app::CMsgWnd* box = app::OpenMessageBox();
        if (!box || box->IsClosing()) return;
        ui::CControlUI* text = box->FindControl("MessageText");
        const bool confirm = answers_[std::min(said.size(), answers_.size() - 1)];
        said.push_back(text ? text->GetText() : std::string());
        box->GetPaintManager().SendNotify(box->FindControl(confirm ? "confirm_btn" : "cancel_btn"),
                                          "click");
    }
    std::vector<bool> answers_;
    QTimer timer_;
};

// Chooses `path` in the next file dialog the window opens.
class FileDialogAnswer {
  public:
    explicit FileDialogAnswer(std::string path) : path_(std::move(path)) {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            timer_.stop();
            // What the user types: the name edit holds the whole path.
            dialog->selectFile(QString::fromStdString(path_));
            if (auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit"))
                edit->setText(QString::fromStdString(path_));
            static_cast<QDialog*>(dialog)->done(QDialog::Accepted);
            answered = true;
        });
        timer_.start();
    }
    bool answered = false;

  private:
    std::string path_;
    QTimer timer_;
};

}  // namespace apptest
