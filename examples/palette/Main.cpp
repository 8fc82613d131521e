// Hosts the two packages as an IDE would: it is linked with neither, loads them by file name, shows their
// palette page, and opens each of their editors on a sample data module.

#include <QApplication>
#include <QBitmap>
#include <QFile>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QUuid>

#include <map>

#include "platform/forms/Application.h"
#include "platform/forms/DataModule.h"
#include "platform/ide/Editors.h"
#include "platform/ide/Package.h"
#include "platform/qt/Display.h"
#include "platform/rtl/FormFile.h"
#include "platform/rtl/Text.h"

namespace {

using vcl::ToQt;

/// A form file stores a query's parameters apart from its text; the editor's Reset button finds them anew.
constexpr std::string_view kSampleModule = R"(
  object Shop: TDataModule
    object Session: TAsaSession
      LoginDatabase = %s
      LoginUser = 'designer'
      LoginPassword = %s
      ServerParams = 'start=dbeng7'
      ServerType = stServer
    end
    object Login: TAsaLogin
      Session = Session
    end
    object Orders: TAsaDataset
      Session = Session
      SQL.Strings = ('select * from orders where customer = :customer and placed >= :since')
    end
    object SendAlert: TAsaStoredProc
      Session = Session
      StoredProcName = 'zv_alert_send'
    end
  end)";

/// The colour of a palette bitmap's lower left pixel stands for the background.
QPixmap PixmapOf(vcl::ByteView bitmap) {
  // A DIB is a bitmap without the BMP file header, so the format is named rather than detected.
  const QImage image = QImage::fromData(vcl::Utf8Of(bitmap), "DIB");
  QPixmap pixmap = QPixmap::fromImage(image);
  pixmap.setMask(pixmap.createMaskFromColor(image.pixel(0, image.height() - 1)));
  return pixmap;
}

// Makes a tab for each page, with a row of pictures above a row of class names. The caller takes
// over the widget by adding it to a layout.
QTabWidget* NewPalette() {
  auto* tabs = new QTabWidget;
  for (const vcl::TPalettePage& page : vcl::GetPalette()) {
    auto* grid = new QGridLayout(tabs->widget(tabs->addTab(new QWidget, ToQt(page.Name))));
    grid->setHorizontalSpacing(14);
    for (int column = 0; const vcl::TPaletteItem& item : page.Items) {
      auto* picture = new QLabel;
      picture->setPixmap(PixmapOf(item.Bitmap));
      grid->addWidget(picture, 0, column, Qt::AlignCenter);
      // The column advances here, after the picture was placed, so a name stands under its own
      // picture.
      grid->addWidget(new QLabel(ToQt(item.Component->GetName())), 1, column++, Qt::AlignCenter);
    }
  }
  return tabs;
}

// Lets the user pick one of the values that the editor offers. The list cannot be typed into, and
// cancelling leaves the property as it was.
void ChooseValue(vcl::TStringProperty& editor) {
  QStringList values;
  editor.GetValues([&](std::string_view value) { values << ToQt(value); });
  if (editor.GetAttributes().Contains(vcl::paSortList)) values.sort(Qt::CaseInsensitive);
  bool chosen = false;
  const QString value = QInputDialog::getItem(nullptr, "Choose Value", "&Value:", values, 0, false, &chosen);
  if (chosen) editor.SetValue(value.toStdString());
}

// An editor with a dialog opens it; another must be a string property, whose values are listed
// instead. For a different kind the cast throws, and the button's guard catches that.
void EditProperty(vcl::TPropertyEditor& editor) {
  if (editor.GetAttributes().Contains(vcl::paDialog))
    editor.Edit();
  else
    ChooseValue(dynamic_cast<vcl::TStringProperty&>(editor));
}

/// The palette, and a button for each verb and each property editor of the module's components.
class TDesignerWindow : public QWidget {
 public:
  explicit TDesignerWindow(vcl::TDataModule& module) {
    // Qt shows the modified mark in place of [*] once Refresh calls setWindowModified with true.
    setWindowTitle("Palette[*]");
    FRows->addWidget(NewPalette(), 0, 0, 1, 3);
    FRows->setColumnStretch(2, 1);
    for (int i = 0; i < module.GetComponentCount(); ++i) AddEditors(module.GetComponent(i));
    // Fills the value boxes for the first time, after all of them have been added.
    Refresh();
  }

 private:
  // The name goes in the first column without advancing FRow, so the component's first button
  // lands beside it.
  void AddEditors(vcl::TComponent& component) {
    FRows->addWidget(new QLabel(ToQt(component.GetName())), FRow, 0);

    if (const std::shared_ptr editor = vcl::FindComponentEditor(FDesigner, component))
      for (int verb = 0; verb < editor->GetVerbCount(); ++verb)
        AddButton(ToQt(editor->GetVerb(verb)), [editor, verb] { editor->ExecuteVerb(verb); });

    for (const vcl::TPropInfo* property : component.ClassType().GetProperties()) {
      const std::shared_ptr editor = vcl::FindPropertyEditor(FDesigner, {&component}, property->Name);
      if (!editor) continue;
      // The box must be added before the button, because AddButton advances FRow and both belong
      // in the same row.
      if (const auto* text = dynamic_cast<vcl::TStringProperty*>(editor.get())) AddValue(*text);
      AddButton(ToQt(property->Name) + "...", [editor] { EditProperty(*editor); });
    }
  }

  void AddValue(const vcl::TStringProperty& editor) {
    auto* box = new QLineEdit;
    box->setReadOnly(true);
    FRows->addWidget(box, FRow, 2);
    // The map holds a plain pointer. It stays valid because the handler of the button in the same
    // row shares ownership of the editor.
    FValues.emplace(box, &editor);
  }

  void AddButton(const QString& caption, const std::function<void()>& action) {
    auto* button = new QPushButton(caption);
    FRows->addWidget(button, FRow++, 1);
    connect(button, &QPushButton::clicked, [this, action] {
      // A failing action is reported here and does not skip the refresh. All boxes are read again,
      // since one editor can change values that others show.
      vcl::Guarded(action);
      Refresh();
    });
  }

  void Refresh() {
    for (const auto& [box, editor] : FValues) box->setText(ToQt(editor->GetValue()));
    setWindowModified(FDesigner.IsModified());
  }

  vcl::TDesigner FDesigner;
  QGridLayout* FRows = new QGridLayout(this);
  // Row 0 holds the palette across all three columns, so the editors start at row 1.
  int FRow = 1;
  std::map<QLineEdit*, const vcl::TStringProperty*> FValues;
};

/// The sample's form file, for a new database in `folder`.
std::string SampleForm(const QTemporaryDir& folder) {
  // The file is named after its folder, so a folder called shop-Ab12 gets shop-Ab12.db. Opening it
  // for writing creates it empty.
  QFile database(folder.filePath(QDir(folder.path()).dirName() + ".db"));
  if (!folder.isValid() || !database.open(QFile::WriteOnly))
    throw vcl::Exception("Cannot make the sample database");
  // Made afresh for each run: 32 hexadecimal digits, without braces or hyphens.
  const std::string password = QUuid::createUuid().toString(QUuid::Id128).toStdString();
  // The values fill the two %s in the order of the text, the file name first. Quoting makes them
  // string literals of the form file, so a quote in a path does not end the literal early.
  return vcl::Format(kSampleModule,
                     {vcl::QuotedStr(database.fileName().toStdString()), vcl::QuotedStr(password)});
}

void Run() {
  // The packages bring the component classes, so they are loaded before the form is read and
  // before the window asks for the palette.
  vcl::LoadPackage("libZelPack15.so");
  vcl::LoadPackage("libZelSa15.so");
  vcl::Application().OnHelp = [](std::string_view topic) {
    QMessageBox::information(nullptr, "Help", "An IDE would now show the topic " + ToQt(topic) + ".");
  };

  // Declared before the module, so the database's folder is removed after the components that use
  // it are gone.
  const QTemporaryDir folder;
  vcl::TDataModule module;
  // Set before reading, so that the components join a module already in design mode.
  module.SetDesigning(true);
  vcl::ReadComponent(SampleForm(folder), module);

  // Destroyed before the module, whose components its editors refer to.
  TDesignerWindow window(module);
  window.show();
  QApplication::exec();
}

}  // namespace

int main(int argc, char** argv) {
  // Qt needs the application object before the first widget, and that includes the message boxes
  // for errors in Run.
  const QApplication application(argc, argv);
  vcl::InstallQt();
  return vcl::Guarded(Run) ? EXIT_SUCCESS : EXIT_FAILURE;
}
