#pragma once
// "NIT Operate": asks for the transport-stream parameters of a NIT entry of
// the first-generation device pages. Only OK counts; the caller gets the
// texts and still requires all four numbers.
//
//   if (auto entry = TAboutBox4::Ask(); entry && entry->Complete()) ...
#include <QDialog>
#include <QString>

#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace vek {

struct NitEntryTexts {
    QString tsStreamId;
    QString orgNetId;
    QString frequencyMHz = "100";
    QString symbolRate = "6.875";
    QString modulation = "64QAM";
    bool Complete() const
    {
        return !tsStreamId.isEmpty() && !orgNetId.isEmpty() && !frequencyMHz.isEmpty() && !symbolRate.isEmpty();
    }
};

class TAboutBox4 : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox4(QWidget* parent = nullptr);

    static std::optional<NitEntryTexts> Ask(const NitEntryTexts& start = {}, QWidget* parent = nullptr);

    void SetTexts(const NitEntryTexts& texts);
    NitEntryTexts Texts() const;

    QLineEdit* Edit1;  // TS_Stream_ID
    QLineEdit* Edit2;  // Org_Net_ID
    QLineEdit* Edit3;  // RF frequency, MHz
    QLineEdit* Edit4;  // symbol rate
    QComboBox* ComboBox1;
    QPushButton* BitBtn1;  // OK
    QPushButton* BitBtn2;  // Cancel
};

}  // namespace vek
