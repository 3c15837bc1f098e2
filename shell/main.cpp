// The window program: start-up, the event loop, shutdown.
#include <QApplication>

#include "shell/main_window.h"
#include "shell/window_sink.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  quenor::ui::MainWindow window;
  quenor::ui::WindowSink sink(&window, window.statusLine(), window.upperView(), window.lowerView());
  window.show();
  return app.exec();
}
