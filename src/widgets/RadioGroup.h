#pragma once
// A titled group of radio buttons, one per item, each item carrying a value
// (like a combo box entry). Fill it with FillRadioGroup (widgets/ListFill.h):
//
//   FillRadioGroup(rgProtocol, {{0, "UDP"}, {1, "RTP"}});   // selects item 0 quietly
//   rgProtocol->setItemIndex(IndexOfValue(rgProtocol, block.protocol));
//   const int protocol = rgProtocol->itemValue(rgProtocol->itemIndex());
//   connect(rgProtocol, &RadioGroup::clicked, this, Guarded([this] { ... }));
#include <QGroupBox>

class QButtonGroup;
class QGridLayout;
class QRadioButton;

namespace vek {

class RadioGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit RadioGroup(QWidget* parent = nullptr);
    RadioGroup(const QString& title, QWidget* parent);

    void addItem(const QString& text, int value);
    void clearItems();
    int count() const;
    QString itemText(int index) const;
    int itemValue(int index) const;   // 0 for an index out of range
    QRadioButton* button(int index) const;

    int itemIndex() const;            // -1 when no item is checked
    void setItemIndex(int index);     // -1 (or out of range) checks none

    int columns() const { return columns_; }
    void setColumns(int columns);

signals:
    // The checked item changed, by the operator or by setItemIndex.
    void clicked();

private:
    void relayout();

    QButtonGroup* group_;
    QGridLayout* layout_;
    QList<QRadioButton*> buttons_;
    QList<int> values_;
    int columns_ = 1;
};

}  // namespace vek
