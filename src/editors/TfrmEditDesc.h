#pragma once
// The modal dialog for the fields of one CA descriptor, shared by the PMT and
// CAT editors. Every edit takes hexadecimal digits only; the private data is
// limited to what a descriptor's length byte can count.
#include "core/PsiSections.h"

#include <QDialog>
#include <QString>

#include <cstdint>
#include <vector>

class QLineEdit;
class QPushButton;

namespace vek {

class TfrmEditDesc : public QDialog {
public:
    explicit TfrmEditDesc(QWidget* parent = nullptr);

    struct Fields {
        QString tag;
        QString length;
        QString caSystemId;
        QString caPid;
        QString privateData;
    };
    void Fill(const Fields& fields);

    // Values of the edits after OK (an empty edit gives 0); a value too large
    // for its field throws ConvertError naming the field.
    std::uint8_t Tag() const;
    std::uint16_t CaSystemId() const;
    std::uint16_t CaPid() const;
    QString PrivateDataText() const;
    std::vector<std::uint8_t> PrivateData() const;

    QLineEdit* edtDescriptor_tag;
    QLineEdit* edtDescriptor_length;
    QLineEdit* edtCA_system_ID;
    QLineEdit* edtCA_PID;
    QLineEdit* edtPrivateDataByte;
    QPushButton* btnOk;
    QPushButton* btnCancel;

    static constexpr int kMaxPrivateDataChars = static_cast<int>(kMaxCaPrivateData) * 2;

private:
    void btnOkClick();
    void ShowLengthOfPrivateData();
};

}  // namespace vek
