#include <QApplication>

#include "platform/qt/Display.h"

int main(int argc, char** argv) {
  const QApplication application(argc, argv);
  return vcl::Guarded(vcl::InstallQt) ? 0 : 1;
}
