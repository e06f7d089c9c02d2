#pragma once
// Closes every other top-level window (a message box) that opens while it
// lives, as a user's click on its close button would.
#include <QApplication>
#include <QTimer>
#include <QWidget>

namespace uitest {

class BoxCloser {
  public:
    explicit BoxCloser(QWidget* main) {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [main] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w != main && w->isVisible() && w->isWindow() && !w->inherits("QMenu") &&
                    !w->inherits("QComboBoxPrivateContainer") && w->windowType() != Qt::ToolTip)
                    w->close();
        });
        timer_.start();
    }

  private:
    QTimer timer_;
};

}  // namespace uitest
