/*
 * Edits device-type names and a software name in a grid and moves them to and from an ini file
 * picked in a file dialog. Rows come in from the built-in type names or a loaded file, both
 * through AppendRow, and go out through Rows, which a save merges into what the file already
 * holds. A load checks the whole file before it touches the grid, so a refused file leaves the
 * shown rows as they were. The controls come from BuildControls, which is handed to the deferred
 * base class, so the widget pointers can be null before it has run.
 */
#include "shell/dialogs/TfrmDevNameManage.h"

#include "core/DeviceTypeNames.h"
#include "core/Utf8Text.h"
#include "platform/CatalogText.h"
#include "platform/DialogGate.h"
#include "platform/Guard.h"
#include "widgets/NamedWidgets.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace vek {

namespace {

// Grid columns from left to right. kColumns, last, is their count and sizes the arrays of texts
// and widths, so a new column goes before it and needs an entry in both, and a header label.
enum Column { kDevId, kDisplay, kOldName, kNewName, kColumns };

// QTableWidget gives a null item for a cell that was never filled; it reads as empty text here.
QString Cell(const QTableWidget* grid, int row, int column)
{
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text() : QString();
}

std::string Utf8(const QString& text) { return text.toUtf8().toStdString(); }
// Passing the length keeps text that holds a zero byte whole.
QString FromUtf8(const std::string& text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

}  // namespace

TfrmDevNameManage::TfrmDevNameManage(QWidget* parent) : TDeferredDialog(parent)
{
    setObjectName("frmDevNameManage");
    setWindowTitle("Gen Dev Name File");
    resize(560, 420);
    BuildContent([this] { BuildControls(); });
}

void TfrmDevNameManage::BuildControls()
{
    sgDevNameManage = new QTableWidget(0, kColumns, this);
    sgDevNameManage->setObjectName("sgDevNameManage");
    sgDevNameManage->setHorizontalHeaderLabels({"Dev Id", "Display", "Old Name", "New Name"});
    sgDevNameManage->verticalHeader()->hide();
    edtSoftwareName = new QLineEdit(this);
    edtSoftwareName->setObjectName("edtSoftwareName");
    Button1 = NamedButton(this, "Button1", "Save Dev Name File");
    LoadDevNameFile = NamedButton(this, "LoadDevNameFile", "Load Dev Name File");
    Button2 = NamedButton(this, "Button2", "Quit");

    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel("Software Name", this));
    nameRow->addWidget(edtSoftwareName);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(LoadDevNameFile);
    buttons->addWidget(Button2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(sgDevNameManage);
    layout->addLayout(nameRow);
    layout->addLayout(buttons);

    ConnectGuarded(Button1, &QPushButton::clicked, this, &TfrmDevNameManage::Button1Click);
    ConnectGuarded(LoadDevNameFile, &QPushButton::clicked, this, &TfrmDevNameManage::LoadDevNameFileClick);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmDevNameManage::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // A resize can arrive before BuildControls has made the grid.
    if (!sgDevNameManage)
        return;
    const int width = sgDevNameManage->viewport()->width();
    // Percentages of the visible width, 90 in all, so about a tenth stays free. At 540 pixels, 5
    // percent is 27 and is raised to the floor of 40, while 40 percent gives 216.
    const int percent[kColumns] = {5, 5, 40, 40};
    for (int c = 0; c < kColumns; ++c)
        sgDevNameManage->setColumnWidth(c, std::max(40, width * percent[c] / 100));
}

void TfrmDevNameManage::ClearRows() { sgDevNameManage->setRowCount(0); }

void TfrmDevNameManage::AppendRow(const QString& id, const QString& display, const QString& oldName,
                                  const QString& newName)
{
    // The count before the insert is the index of the new last row.
    const int row = sgDevNameManage->rowCount();
    sgDevNameManage->insertRow(row);
    const QString texts[kColumns] = {id, display, oldName, newName};
    // The table takes ownership of each item, so ClearRows frees them with their rows.
    for (int c = 0; c < kColumns; ++c)
        sgDevNameManage->setItem(row, c, new QTableWidgetItem(texts[c]));
}

void TfrmDevNameManage::FillFromTypeNames(const QString& windowTitle)
{
    // The caller may fill the dialog before its controls exist; the lines below use the grid and
    // the edit directly.
    EnsureContent();
    ClearRows();
    edtSoftwareName->setText(windowTitle);
    for (int code = 0; code <= 254; ++code) {
        const std::string name = DeviceTypeNameRaw(code);
        if (!name.empty())
            AppendRow(FromUtf8(DevNameSectionOf(code)), "1", FromUtf8(name), FromUtf8(name));
    }
}

// Old Name is left out, as it is only there to compare with on screen. The id is trimmed; Display
// and New Name go out exactly as they stand in the grid.
std::vector<DevNameRow> TfrmDevNameManage::Rows() const
{
    std::vector<DevNameRow> rows;
    for (int row = 0; row < sgDevNameManage->rowCount(); ++row)
        rows.push_back({Utf8(Cell(sgDevNameManage, row, kDevId).trimmed()), Utf8(Cell(sgDevNameManage, row, kDisplay)),
                        Utf8(Cell(sgDevNameManage, row, kNewName))});
    return rows;
}

QString TfrmDevNameManage::DefaultFilePath()
{
    const QFileInfo program(QCoreApplication::applicationFilePath());
    // completeBaseName drops only the last suffix: a program named tool.v2.exe gives tool.v2.ini
    // in the same folder.
    return program.path() + '/' + program.completeBaseName() + ".ini";
}

void TfrmDevNameManage::Button1Click()
{
    const QString path = RunFileDialog({.kind = FileDialogKind::Save,
                                        .title = {},
                                        .filter = "ini (*.ini)",
                                        .directory = {},
                                        .fileName = DefaultFilePath(),
                                        .defaultSuffix = "ini"},
                                       this);
    if (path.isEmpty())
        return;
    const std::string file = path.toLocal8Bit().toStdString();
    // Keys the grid does not name stay: a file that could not be read is
    // never saved over.
    std::optional<IniText> ini = LoadIniFile(file);
    if (!ini) {
        ShowErrorMessage(CatalogFormat(MsgId::FmtFileUnreadNotSavedOver, path), this);
        return;
    }
    // Changes the text just read from the file, which is then written back as a whole; this is how
    // the file's other keys survive.
    WriteDevNames(*ini, Utf8(edtSoftwareName->text()), Rows());
    if (!SaveIniFile(file, *ini))
        ShowErrorMessage(CatalogFormat(MsgId::FmtCannotWriteFile, path), this);
}

void TfrmDevNameManage::LoadDevNameFileClick()
{
    const QString path = RunFileDialog({.kind = FileDialogKind::Open,
                                        .title = {},
                                        .filter = "ini (*.ini)",
                                        .directory = {},
                                        .fileName = DefaultFilePath(),
                                        .defaultSuffix = "ini"},
                                       this);
    if (path.isEmpty())
        return;
    const std::optional<IniText> ini = LoadIniFile(path.toLocal8Bit().toStdString());
    if (!ini) {
        ShowErrorMessage(CatalogFormat(MsgId::FmtFileUnreadNothingLoaded, path), this);
        return;
    }
    const DevNames names = ReadDevNames(*ini);
    // Names of another code page would show garbled and be saved back so.
    const bool text = IsUtf8(names.softwareName) && std::ranges::all_of(names.rows, [](const DevNameRow& row) {
                          return IsUtf8(row.id) && IsUtf8(row.display) && IsUtf8(row.name);
                      });
    // One text that is not UTF-8 refuses the whole file. The names are still only in a local copy,
    // so returning here changes nothing on screen.
    if (!text) {
        ShowErrorMessage(CatalogFormat(MsgId::FmtFileNotTextNothingLoaded, path), this);
        return;
    }
    // Replaces all rows, edits not yet saved included.
    ClearRows();
    edtSoftwareName->setText(FromUtf8(names.softwareName));
    // The file holds one name per row. It goes into both name columns, so Old Name still shows
    // what was loaded while New Name is being edited.
    for (const DevNameRow& row : names.rows)
        AppendRow(FromUtf8(row.id), FromUtf8(row.display), FromUtf8(row.name), FromUtf8(row.name));
}

}  // namespace vek
