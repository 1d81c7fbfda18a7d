#pragma once
// The remux page of the 0x86 unit: each output takes its programs from three
// source slots, each bound to one of the inputs CH01 to CH14 or to none. The
// input tree has one root per slot with a channel selector riding on it;
// choosing a channel binds an unbound slot and lists that input's programs,
// marking those already in the output with " ->".
#include "devices/ipqam/FirstGenerationRemuxPage.h"

#include <array>
#include <optional>

class QComboBox;

namespace vek {

class TfmD86Mul : public FirstGenerationRemuxPage {
    Q_OBJECT
public:
    explicit TfmD86Mul(QWidget* parent);

    static constexpr int kSlots = 3;

    void LoadCaptions() override;
    void LoadMuxState() override;
    // Empties the slots and leaves every selector without a choice: the
    // bindings shown are another output's or unit's.
    void DropOutputViews() override;

    void btnRefreashInputClick() override;
    void btnRefreshOutClick() override;
    void btnSelClick() override;
    void btnUnSelClick() override;
    void btnParseClick() override;
    void fmTransparentTransmit1btnClearClick() override;
    void tabTransparentTransmitShow() override;

    // Slot k from 1: reload its programs; the operator's choice.
    void cbChSel01Change(int slot);
    void cbChSel01Click(int slot);
    void Button1Click();
    // Keeps each selector on its root as the tree scrolls.
    void TreeView1CustomDraw();

    QComboBox* Selector(int slot) const { return selectors_[static_cast<std::size_t>(slot - 1)]; }
    QTreeWidgetItem* SlotRoot(int slot) const;

    QComboBox* cbChSel01;
    QComboBox* cbChSel02;
    QComboBox* cbChSel03;
    QPushButton* Button1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The selector's value: 0 "NO", 1 to 14 a channel; -1 without a selection.
    int SelectedChannel(int slot) const;
    // The selectors as the unit takes them: "NO" as no channel. None, told
    // to the operator, while a selector shows no choice.
    std::optional<SlotBindings> BindingsFromSelectors();
    // 1 to 3 for a node under a slot root; 0 otherwise.
    int SlotOf(const QTreeWidgetItem* node) const;
    std::array<QComboBox*, kSlots> selectors_{};
    // The bindings as last read from this output. A slot the unit reports
    // unbound shows "NO" and sends the unit's own byte back (0, or one above
    // 14) until the operator picks an item of its selector.
    std::optional<SlotBindings> bindingsRead_;
    std::array<bool, kSlots> chosen_{};
};

}  // namespace vek
