#include "MainWindowNative.h"

#include <QApplication>

MainWindowNative::MainWindowNative(QWidget* parent)
    : MainWindowPlatformAbstract(parent)
{
}

void MainWindowNative::flashWindow()
{
    // 0: until the window is activated.
    QApplication::alert(this, 0);
}
