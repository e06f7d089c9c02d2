#pragma once
// Answers every message box the window runs while it lives, confirming or
// not, and keeps what each one said. For the window tests on Qt's offscreen
// platform.
#include <QTimer>
#include <string>
#include <vector>

#include "app/MsgWnd.h"
#include "ui/PaintManager.h"

class BoxAnswers {
  public:
    explicit BoxAnswers(bool confirm) : confirm_(confirm) {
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
        said.push_back(text ? text->GetText() : std::string());
        box->GetPaintManager().SendNotify(box->FindControl(confirm_ ? "confirm_btn" : "cancel_btn"),
                                          "click");
    }
    bool confirm_;
    QTimer timer_;
};
