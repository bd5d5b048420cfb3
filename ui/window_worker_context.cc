/*
 * Turns the worker's progress reports into control updates, decoding text on the calling thread
 * before the bridge runs the setter.
 */
#include "ui/window_worker_context.h"

#include <QFile>
#include <QLineEdit>
#include <QProgressBar>

namespace kestrune::ui {
namespace {

QString PlatformText(std::string_view text) {
  // Decoded as a file name; the explicit length means `text` needs no terminating zero.
  return QFile::decodeName(QByteArray(text.data(), static_cast<qsizetype>(text.size())));
}

}  // namespace

void WindowWorkerContext::ShowFileCount(std::string_view text) {
  const QString shown = PlatformText(text);
  // Capturing the local by reference relies on Call returning only after the lambda has run.
  bridge_.Call([&] { fileCountBox_.setText(shown); });
}

void WindowWorkerContext::ShowCurrentName(std::string_view text) {
  const QString shown = PlatformText(text);
  bridge_.Call([&] { pathEdit_.setText(shown); });
}

void WindowWorkerContext::SetFilePosition(int position) {
  bridge_.Call([&] { fileProgress_.setValue(position); });
}

void WindowWorkerContext::SetOverallPosition(int position) {
  bridge_.Call([&] { overallProgress_.setValue(position); });
}

}  // namespace kestrune::ui
