// Helper of the end-to-end script (tests/e2e/window_e2e.sh):
//   e2e_tool position ID...            where the panel's controls stand: "x y" of each one's
//                                      centre in the main window (offscreen); tool:NAME for
//                                      the toolbar's button of a command
//   e2e_tool contains EXPECTED RECORDED  whether the recording holds the expected samples
//                                      exactly, starting on a frame boundary; prints the frame
//   e2e_tool close WINDOW              asks an X window to close, as a window manager does
#include <QAction>
#include <QApplication>
#include <QTemporaryDir>
#include <QToolBar>
#include <QTreeWidget>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "shell/app/app.h"
#include "shell/commands/window_commands.h"
#include "shell/panel/synth_panel.h"
#include "shell/settings/settings.h"
#include "shell/window/main_window.h"
#include "shell/window/sound_dock.h"

// Last: Xlib's macros (Status, Bool, ...) would break the Qt headers.
#include <X11/Xlib.h>

namespace {

std::vector<char> slurp(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

int positions(int argc, char** argv) {
  // The program as it starts (menu bar included), offscreen and silent, on settings of its own:
  // no welcome box waits for a click, and the caller's settings stay untouched.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("SDL_AUDIODRIVER", "dummy");
  QApplication application(argc, argv);
  QTemporaryDir settings;
  if (!settings.isValid()) return 1;
  qputenv("XDG_CONFIG_HOME", settings.path().toLocal8Bit());
  quenor::writeSettingInt("FIRST_TIME", 1);
  quenor::ui::Program program({});
  if (!program.start()) return 1;
  QCoreApplication::processEvents();  // the window's layout settles (menu bar above the panel)
  for (int i = 2; i < argc; ++i) {
    // "tool:NAME": the toolbar's button of the command NAME ("tool:random.coin").
    if (std::strncmp(argv[i], "tool:", 5) == 0) {
      QAction* action = program.commands()->action(QString::fromLatin1(argv[i] + 5));
      QWidget* button = action && program.window()->toolBar()
                            ? program.window()->toolBar()->widgetForAction(action)
                            : nullptr;
      if (!button) {
        std::fprintf(stderr, "no toolbar button %s\n", argv[i] + 5);
        return 1;
      }
      const QPoint centre = button->mapTo(program.window(), button->rect().center());
      std::printf("%d %d\n", centre.x(), centre.y());
      continue;
    }
    // "sound:ROW": the middle of that row of the sound list (shown, with rows enough).
    if (std::strncmp(argv[i], "sound:", 6) == 0) {
      const int row = std::atoi(argv[i] + 6);
      program.window()->viewAction(QStringLiteral("sounds"))->setChecked(true);
      quenor::ui::WindowCommands* commands = program.commands();
      if (static_cast<int>(commands->sounds().size()) <= row)
        commands->makeVariations(row + 1 - static_cast<int>(commands->sounds().size()),
                                 std::nullopt, 1, false);
      QCoreApplication::processEvents();
      QTreeWidget* tree = commands->soundDock()->tree();
      QTreeWidgetItem* item = tree->topLevelItem(row);
      if (!item) {
        std::fprintf(stderr, "no row %d in the sound list\n", row);
        return 1;
      }
      const QRect rect = tree->visualItemRect(item);
      const QPoint centre = tree->viewport()->mapTo(
          program.window(), QPoint(rect.left() + rect.width() / 3, rect.center().y()));
      std::printf("%d %d\n", centre.x(), centre.y());
      continue;
    }
    QWidget* control = program.panel()->control(std::atoi(argv[i]));
    if (!control) {
      std::fprintf(stderr, "no control %s\n", argv[i]);
      return 1;
    }
    const QPoint centre = control->mapTo(program.window(), control->rect().center());
    std::printf("%d %d\n", centre.x(), centre.y());
  }
  return 0;
}

int contains(const char* expectedPath, const char* recordedPath) {
  const std::vector<char> expected = slurp(expectedPath);
  const std::vector<char> recorded = slurp(recordedPath);
  constexpr std::size_t FRAME = 2;  // 8-bit stereo
  if (expected.empty() || recorded.size() < expected.size()) {
    std::fprintf(stderr, "expected %zu bytes, recorded %zu\n", expected.size(), recorded.size());
    return 1;
  }
  for (std::size_t at = 0; at + expected.size() <= recorded.size(); at += FRAME) {
    if (std::memcmp(recorded.data() + at, expected.data(), expected.size()) == 0) {
      std::printf("found at frame %zu\n", at / FRAME);
      return 0;
    }
  }
  std::fprintf(stderr, "the recording (%zu bytes) does not hold the %zu expected bytes\n",
               recorded.size(), expected.size());
  return 1;
}

int closeWindow(const char* windowId) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return 1;
  const Window window = std::strtoul(windowId, nullptr, 0);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  XFlush(display);
  XCloseDisplay(display);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "position" && argc > 2) return positions(argc, argv);
  if (mode == "contains" && argc == 4) return contains(argv[2], argv[3]);
  if (mode == "close" && argc == 3) return closeWindow(argv[2]);
  std::fprintf(stderr,
               "usage: e2e_tool position ID... | contains EXPECTED RECORDED | close WINDOW\n");
  return 2;
}
