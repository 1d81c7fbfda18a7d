#pragma once
// A page's own buttons stay in view however large the page: what the page
// shows above its last rows of buttons moves into a scroll area of its own
// (a PageBody), the buttons stay under it. A page whose layout does not end
// in buttons is looked into through its tab widgets: each tab page that ends
// in buttons gets its own body.
//
//     PinButtonRows(*frame);   // once its controls are built
#include <QScrollArea>

#include <vector>

namespace vek {

// The scrolling part of a page. It asks for the whole of what it holds but
// makes do with a few lines, so the page beside the buttons fits any area.
class PageBody : public QScrollArea {
    Q_OBJECT
public:
    explicit PageBody(QWidget* parent = nullptr);
    ~PageBody() override;
    PageBody(const PageBody&) = delete;
    PageBody& operator=(const PageBody&) = delete;

    // The bodies shown under root. A window holds few bodies among thousands
    // of widgets: asked on every layout pass, they are not searched for.
    static std::vector<PageBody*> ShownWithin(const QWidget& root);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    // What it holds changed its size: so does what it asks for.
    bool viewportEvent(QEvent* event) override;
    // What it holds may have changed its size while hidden (a layout asked
    // for its size then tells no scroll area): it fits the viewport again.
    void showEvent(QShowEvent* event) override;
};

// True when some part of page now scrolls apart from its buttons. A page
// done once is left as it is.
bool PinButtonRows(QWidget& page);

}  // namespace vek
