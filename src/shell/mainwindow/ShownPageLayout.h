#pragma once

#include <QLayout>
#include <QPointer>

#include <vector>

namespace vek {

// The pages of a page control on one spot, only the shown one visible and
// the layout sized by it alone.
//
// A stacked layout would do the showing, but it switches updates off and on
// again on its parent around each switch, which walks every control of every
// page ever built: with the device frames built, each selection in the tree
// paid for all of them. Here a switch touches the two pages involved only.
//
//     auto* stack = new ShownPageLayout(holder);
//     stack->addWidget(first);
//     stack->addWidget(second);     // hidden until shown
//     stack->setCurrentWidget(second);
class ShownPageLayout : public QLayout {
public:
    explicit ShownPageLayout(QWidget* parent);
    ~ShownPageLayout() override;

    void addWidget(QWidget* page);
    QWidget* currentWidget() const { return current_; }
    void setCurrentWidget(QWidget* page);

    void addItem(QLayoutItem* item) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override { return static_cast<int>(items_.size()); }

    void setGeometry(const QRect& rect) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

private:
    bool Holds(const QWidget* page) const;

    std::vector<QLayoutItem*> items_;
    QPointer<QWidget> current_;
};

}  // namespace vek
