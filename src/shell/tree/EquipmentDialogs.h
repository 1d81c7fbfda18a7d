#pragma once
// The dialogs of the device tree's commands: TAboutBox names a frequency
// point, TAboutBox1XX adds a unit of equipment, TAboutBox2 edits one. The main
// window creates each once (after its own device pages, so the type list holds
// the registered types) and reuses it.
//
// Wiring for the main window (each returns what the tree command stores; the
// tree model applies it):
//   "AddFreqPoint" (SpeedButton1Click, muiAddMainFreqPointClick):
//       if (auto name = AskFreqPointName(*aboutBox)) tree.addFreqPoint(*name);
//   edit of a frequency point (SpeedButton11Click on a point):
//       if (auto name = AskFreqPointRename(*aboutBox, node.name)) tree.renameFreqPoint(id, *name);
//   "Add Equipment" (SpeedButton6Click, a node selected):
//       if (auto e = AskNewEquipment(*aboutBox1XX)) tree.addUnit(selected, e->kind, e->name, e->ip, e->port);
//       then information rows 0..2 = e->typeText, e->ip, VersionText(); expand the tree.
//       (the model refuses type 6 itself)
//   edit of a unit (SpeedButton11Click on a unit):
//       if (auto e = AskEquipmentEdit(*aboutBox2, node.name, node.kind, row1Text, node.port)) {
//           tree.editUnit(id, e->kind, e->name, e->ip, e->port); rows 0..2 as above;
//           run the selection again }
//   TAboutBox1XX::AddressCaptionChanged: bind to the caption of information row 1
//       ("IP Address" / "SMC ADDRESS" follows the chosen type).
//   At start-up the main window retitles TAboutBox: windowTitle = DeviceClassName(AddFreqPoint),
//       Label1 = DeviceClassName(FreqPoint) + "Name".
//   "Delete" (SpeedButton2Click): ConfirmAreYouSure("Delete") of DeviceCommands.h.
//
// Acceptance of the equipment dialogs: btnOk disables Edit1 when every check
// passed and closes the dialog; a disabled Edit1 afterwards means accepted.
// Every message goes through the dialog gate; the dialogs run through RunModal.
#include <QDialog>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace vek {

// The frequency-point name dialog.
class TAboutBox : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMaxNameChars = 20;

    explicit TAboutBox(QWidget* parent = nullptr);

    QLineEdit* edtFreqPoint;
    QLabel* Label1;
    QPushButton* BitBtn1;  // OK
    QPushButton* BitBtn2;  // Cancel

    // OK (also Enter in the name): an empty name is refused with a message.
    void BitBtn1Click();
    // Cancel: empties the name.
    void BitBtn2Click();

    void reject() override;  // Escape and the close box cancel the same way
};

// What an accepted equipment dialog gives for the unit's tree record.
struct EquipmentEntry {
    std::uint8_t kind = 0;
    std::string name;      // UTF-8, cut to the record's name field
    std::string ip;        // dotted IPv4 text, or the SMC address for type 10
    std::int32_t port = 0;
    QString typeText;      // the chosen type's name, for information row 0
};

// The controls and checks the add and edit dialogs share.
class TEquipmentDialog : public QDialog {
    Q_OBJECT
public:
    QComboBox* ComboBox1;   // device types, sorted by name; item data = type code
    QLineEdit* Edit1;       // equipment name
    QLineEdit* Edit2;       // IPv4 address, or the SMC address of type 10
    QLineEdit* edtPort;
    QToolButton* SpeedButton1;  // "?": identify the type from the unit
    QPushButton* btnOk;
    QPushButton* btnCancel;
    QLabel* lblDev_Type;
    QLabel* lblDev_Name;
    QLabel* lblIpAddr;
    QLabel* lblPort;

    // Refills the type list from the device-type list and sets the texts.
    void FormCreate();

    int SelectedType() const;            // -1 without a selection
    int IndexOfType(int typeCode) const;  // first entry with the code, or -1
    bool Accepted() const;               // Edit1 was left disabled by btnOk

    // The accepted entry; nullopt while Edit1 is enabled.
    std::optional<EquipmentEntry> Entry() const;

    // Checks the input; on success disables Edit1 and closes (accepted).
    void btnOkClick();
    void btnCancelClick();
    // Asks the unit at Edit2 / edtPort for its type and selects it, without
    // the change handler. Silent when nothing (or nothing listed) answers.
    void SpeedButton1Click();
    virtual void ComboBox1Change() = 0;

protected:
    TEquipmentDialog(QWidget* parent, const QString& caption, bool acceptOnEnter);
    // Whether an SMC address outside 1..255 is tried as an IPv4 text instead
    // of being refused.
    virtual bool SmcFallsBackToIpv4() const = 0;
    void SetAddressLabelFor(int typeCode);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool CheckAddress();

    QString caption_;
};

// "Add Equipment".
class TAboutBox1XX : public TEquipmentDialog {
    Q_OBJECT
public:
    static constexpr int kMaxEditChars = 20;

    explicit TAboutBox1XX(QWidget* parent = nullptr);

    // Told "IP Address" or "SMC ADDRESS" whenever the change handler runs
    // (the main window's information row 1 caption follows it).
    std::function<void(const QString&)> AddressCaptionChanged;

    // Before each showing: Edit1 enabled and empty, Edit2 empty, the first
    // type chosen and the change handler run once.
    void Prepare();
    // Address label and port for the chosen type: type 10 has no port; types
    // 1 and 9 answer on 1000, all others on 2007.
    void ComboBox1Change() override;

protected:
    bool SmcFallsBackToIpv4() const override { return false; }
};

// "Edit Equipment". Enter in the name or address closes without accepting.
class TAboutBox2 : public TEquipmentDialog {
    Q_OBJECT
public:
    explicit TAboutBox2(QWidget* parent = nullptr);

    // Before each showing: the node's values (entry 0 when its kind is not listed).
    void Prepare(const QString& name, int kind, const QString& address, int port);
    void ComboBox1Change() override;

protected:
    bool SmcFallsBackToIpv4() const override { return true; }
};

// --- the tree commands' use of the dialogs ---------------------------------

// "AddFreqPoint": the new point's name, nullopt when cancelled.
std::optional<std::string> AskFreqPointName(TAboutBox& dialog);
// Renaming a point: its new name, nullopt when cancelled; the edit is emptied
// afterwards either way.
std::optional<std::string> AskFreqPointRename(TAboutBox& dialog, const std::string& current);
// "Add Equipment": the new unit, nullopt when cancelled.
std::optional<EquipmentEntry> AskNewEquipment(TAboutBox1XX& dialog);
// Editing a unit: its new values, nullopt when cancelled.
std::optional<EquipmentEntry> AskEquipmentEdit(TAboutBox2& dialog, const std::string& name, int kind,
                                               const QString& address, int port);

}  // namespace vek
