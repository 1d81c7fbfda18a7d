/*
 * Four widgets that fill the card page's plug interfaces while leaving nearly all requests as
 * empty bodies. Each hands itself out through Widget() and keeps a copy of the context given to
 * Bind. Only the channel group acts on that context, taking its box titles from the card number.
 * The remux page also remembers the output and card it was last given, so callers can read them
 * back.
 */
#pragma once
// Stand-ins for the sub-pages of a card whose own page is not built yet:
// they show an empty sheet and send nothing. The channel group keeps its
// three titled group boxes, which the frame shapes after the unit's layout.
#include "devices/ipqam/CardPagePlugs.h"

#include <QWidget>

#include <array>

namespace vek {

class EmptyInputTable : public QWidget, public InputTablePlug {
    Q_OBJECT
public:
    explicit EmptyInputTable(QWidget* parent) : QWidget(parent) {}
    QWidget* Widget() override { return this; }
    void Bind(const CardContext& context) override { context_ = context; }
    void BuildInputRows() override {}
    void GetAll() override {}
    void RefreshInputStatus() override {}

private:
    CardContext context_;
};

class EmptyChannelGroup : public QWidget, public ChannelGroupPlug {
    Q_OBJECT
public:
    EmptyChannelGroup(const IpqamMember& member, QWidget* parent);
    QWidget* Widget() override { return this; }
    void Bind(const CardContext& context) override { context_ = context; }
    void InitChannelGroup() override;
    void GetAll() override {}
    void RefreshQamStatus() override {}
    void ResetChannelGroup() override {}
    // Counts from 1; an index outside 1 to 3 gives null.
    QGroupBox* GroupBox(int index) override;
    // Applies the member's visibility mask again, then titles the boxes for the bound card, so
    // Bind comes first.
    void ShowNoLayout() override;

private:
    // Held by reference, so the member record has to outlive the widget.
    const IpqamMember& member_;
    CardContext context_;
    // Filled by the constructor; the boxes are children of this widget, and Qt deletes them with
    // it.
    std::array<QGroupBox*, 3> boxes_{};
};

class EmptyRemuxPage : public QWidget, public RemuxPagePlug {
    Q_OBJECT
public:
    explicit EmptyRemuxPage(QWidget* parent) : QWidget(parent) {}
    QWidget* Widget() override { return this; }
    void Bind(const CardContext& context) override { context_ = context; }
    void LoadCaptions() override {}
    void SetOutput(int output) override { output_ = output; }
    void SetCard(int card) override { card_ = card; }
    void LoadMuxState() override {}
    void RefreshScrambler() override {}
    void GetParams() override {}
    void GetTransparentTable() override {}
    void RefreshStatus() override {}
    void SetTreeImages(const TImageList*) override {}
    void BuildSelectedInputTree() override {}
    void DropUnitData() override {}

    int Output() const { return output_; }
    int Card() const { return card_; }

private:
    CardContext context_;
    // Until SetOutput or SetCard is called, the page reports the first output of the first card.
    int output_ = 1;
    int card_ = 1;
};

class EmptyMonitor : public QWidget, public MonitorPlug {
    Q_OBJECT
public:
    explicit EmptyMonitor(QWidget* parent) : QWidget(parent) {}
    QWidget* Widget() override { return this; }
    void Bind(const CardContext& context) override { context_ = context; }
    void InitDirection() override {}
    void AddSample() override {}

private:
    CardContext context_;
};

}  // namespace vek
