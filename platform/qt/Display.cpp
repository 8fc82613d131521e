#include "platform/qt/Display.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QSocketNotifier>
#include <sys/eventfd.h>

#include <cerrno>
#include <system_error>

#include "platform/forms/Application.h"
#include "platform/forms/Dialogs.h"
#include "platform/qt/FormWindow.h"
#include "platform/rtl/Thread.h"
#include "platform/windows/Descriptor.h"

namespace vcl {
namespace {

/// Has the event loop call `CheckSynchronize` whenever there is work for it. The signal is a descriptor, so
/// that no worker thread ever enters Qt.
class THandOverPump {
 public:
  THandOverPump() {
    QObject::connect(&FNotifier, &QSocketNotifier::activated, [this] {
      eventfd_t count = 0;
      eventfd_read(FSignal.Get(), &count);
      Guarded([] { CheckSynchronize(); });
    });
    SetWakeMainThread([signal = FSignal.Get()] { eventfd_write(signal, 1); });
  }
  ~THandOverPump() { SetWakeMainThread({}); }

 private:
  /// Set from the start, for the work that is waiting already.
  static win::Descriptor NewSignal() {
    win::Descriptor signal(eventfd(1, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!signal) throw std::system_error(errno, std::generic_category(), "eventfd");
    return signal;
  }

  win::Descriptor FSignal = NewSignal();
  QSocketNotifier FNotifier{FSignal.Get(), QSocketNotifier::Read};
};

/// The parent of a new dialog, which would otherwise open behind a form that stays on top.
QWidget* FrontDialog() { return QApplication::activeModalWidget(); }

void ShowException(TObject* /*sender*/, const std::exception& error) {
  QMessageBox box(QMessageBox::Critical, QApplication::applicationDisplayName(), ToQt(error.what()),
                  QMessageBox::Ok, FrontDialog());
  box.setTextFormat(Qt::PlainText);  // A server's message may quote anything, markup too.
  box.exec();
}

/// Qt takes the masks from brackets at the end of each name, and "*.*" would miss files without a point.
QStringList NameFilters(std::string_view filter) {
  const QStringList parts = ToQt(filter).split('|');
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    const QString masks = QString(parts[i + 1]).replace(';', ' ').replace("*.*", "*");
    filters << parts[i].section('(', 0, 0).trimmed() + " (" + masks + ")";
  }
  return filters;
}

class TQtDisplay final : public QObject, public IDisplay {
 public:
  explicit TQtDisplay(QApplication& application) : QObject(&application) { Application().SetDisplay(this); }
  ~TQtDisplay() override {
    Application().SetDisplay(nullptr);
    SetApplicationExceptionHandler(std::move(FFormerHandler));
  }

  void RunModal(TForm& form) override { TFormWindow(form, FrontDialog()).Run(); }

  std::optional<std::string> ChooseFile(const TOpenDialog& dialog) override {
    QFileDialog chooser(FrontDialog());
    chooser.setNameFilters(NameFilters(dialog.GetFilter()));
    if (dialog.GetOptions().Contains(ofFileMustExist)) chooser.setFileMode(QFileDialog::ExistingFile);
    if (!dialog.GetFileName().empty()) {
      const QFileInfo offered(ToQt(dialog.GetFileName()));
      if (offered.dir().exists()) chooser.setDirectory(offered.absolutePath());
      chooser.selectFile(offered.fileName());
    }
    if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty()) return std::nullopt;
    return chooser.selectedFiles().constFirst().toStdString();
  }

 private:
  THandOverPump FPump;
  TExceptionHandler FFormerHandler = SetApplicationExceptionHandler(ShowException);
};

}  // namespace

void InstallQt() {
  auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
  if (!application) throw EInvalidOperation("InstallQt needs a QApplication");
  static QPointer<QObject> display;
  if (!display) display = new TQtDisplay(*application);
}

}  // namespace vcl
