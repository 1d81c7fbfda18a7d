#pragma once
// "PID Pass": asks for one PID pass rule of the multiplexer pages: an input
// channel and an old and a new PID. Only a validated OK counts; the PIDs come
// back as four hexadecimal digits in the case they were typed, at most 1fff.
//
//   if (auto rule = TAboutBox5::Ask({"3", "0100", "0200"})) AddRow(rule->channel, rule->oldPid, rule->newPid);
//   TAboutBox5::EditRow(list->currentItem(), this);   // a row "3", "0x0100", "0x0200"
#include <QDialog>
#include <QString>

#include <optional>

class QLineEdit;
class QPushButton;
class QTreeWidgetItem;

namespace vek {

struct PidPassTexts {
    QString channel;  // "1" to "8"
    QString oldPid;   // hexadecimal digits without "0x"
    QString newPid;
};

class TAboutBox5 : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox5(QWidget* parent = nullptr);

    static std::optional<PidPassTexts> Ask(const PidPassTexts& start = {}, QWidget* parent = nullptr);
    // Asks with a list row's channel and "0x"-prefixed PIDs and writes a
    // validated rule back into the row; a cancelled dialog leaves it.
    static void EditRow(QTreeWidgetItem* row, QWidget* parent = nullptr);

    void SetTexts(const PidPassTexts& texts);
    PidPassTexts Texts() const;
    // OK: refuses an empty or malformed edit with a message and stays open;
    // otherwise limits and pads the PIDs and closes.
    void BitBtn1Click();

    QLineEdit* Edit1;  // CH Number
    QLineEdit* Edit2;  // Old PID
    QLineEdit* Edit3;  // New PID
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
};

}  // namespace vek
