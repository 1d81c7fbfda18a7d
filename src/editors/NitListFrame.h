#pragma once
// What the two NIT list editors share: the network id and name, the optional
// private descriptor, the list of cable transport streams and its buttons,
// the section and packet builders and the NIT settings file. TfmNIT adds the
// satellite list and its own send; TfmQamNIT keeps its version in an edit.
#include "core/MessageCatalog.h"
#include "core/NitSection.h"

#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace vek {

class TNitListFrame : public QWidget {
    Q_OBJECT
public:
    // Room the builders' callers give: one section, and its packets.
    static constexpr std::size_t kSectionRoom = kNitSectionBuffer;
    static constexpr std::size_t kPacketRoom = 6 * 188;

    // Writes the section built from the controls and returns its length, CRC
    // included. A text that does not convert, a number too long for its
    // field, or a section beyond 1024 bytes, throws ConvertError with the
    // operator's message; nothing is built then.
    int BuildNitSection(std::span<std::uint8_t> out);
    // The section cut into packets on PID 0x10, counter from 0; the bytes
    // written (0 when out is too small).
    int BuildNitPackets(std::span<std::uint8_t> out);

    void btnQam_AddClick();
    void btnModifyClick();
    void btnDelClick();
    void btnClearClick();
    void btnReadClick();
    void chkDescClick();
    void cbReplaceNitTableClick();
    void Button1Click() {}

    // The table the controls hold; throws ConvertError for unreadable text
    // and for a row whose frequency or symbol rate has too many digits.
    NitListTable TableFromControls();

    QGroupBox* gbNitParameters;
    QLabel* lblNetworkId;
    QLineEdit* edtNetworkId;
    QLabel* lblNetworkName;
    QLineEdit* edtNetworkName;
    QCheckBox* chkDesc;
    QLabel* lblDescriptorTag;
    QLineEdit* edtDescriptor_tag;
    QLabel* lblDescriptorInfo;
    QLineEdit* edtDescriptor_Content;
    QCheckBox* cbReplaceNitTable;
    QGroupBox* gbCable;
    QTreeWidget* lvCable;
    QWidget* pnlButtons;
    QPushButton* btnRead;
    QPushButton* btnQam_Add;
    QPushButton* btnModify;
    QPushButton* btnDel;
    QPushButton* btnClear;
    QPushButton* btnSend;

protected:
    TNitListFrame(QWidget* parent, bool withSatellite);

    // The version the next section carries (advancing the frame's counter).
    virtual std::uint8_t NextVersion() = 0;
    // The list that Modify, Delete and Clear act on; nullptr: none.
    virtual QTreeWidget* TargetList() const = 0;

    void SaveFile();
    void AddRow(bool satellite);
    virtual void SetListsEnabled(bool enabled);
    // Shows the refusal and returns false when `extra` more rows would
    // overrun the section.
    bool RowsFit(std::size_t extra);
    bool SectionFits(std::size_t rows, const QString& name, std::uint8_t tag, const QString& data);
    // The bytes the network name takes in the section, as the build encodes it.
    static std::size_t NameBytesSent(const QString& name);
    std::size_t RowCount() const;

    QPushButton* AddButton(const char* name);
    // The captions both editors take from the catalog alike.
    void LoadSharedCaptions();
    static QStringList CatalogTexts(std::initializer_list<MsgId> ids);

    bool withSatellite_;
    QTreeWidget* lvSatellite_ = nullptr;  // TfmNIT's satellite list

private:
    NitFileData FileFromControls();
    void FillFromFile(const NitFileData& data);
    void EditRow(QTreeWidget* list, QTreeWidgetItem* row);
};

// A list cell's id: "0x" and hexadecimal digits, or a decimal number.
int NitRowId(const QString& text);

}  // namespace vek
