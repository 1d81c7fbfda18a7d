#pragma once
// The frame of a unit with its parameter blocks behind Get and Set (one, or
// several read and sent together as a group): the bindings, the two buttons, and what such frames do alike: read the
// block when activated while the unit is online and after a factory setting,
// forget it when the address changes, and tell the operator when a pressed
// Get or Set gets no answer. A frame derives from it, builds its controls and
// hands its field tables to Block(i).SetFields.
#include "frames/BlockBinding.h"
#include "frames/BlockGroup.h"
#include "frames/TfmDev.h"

class QPushButton;

namespace vek {

class TfmBlockFrame : public TfmDev {
    Q_OBJECT
public:
    // treeKind: the code the monitor files the unit under (the online test);
    // wireType: the type word the unit gives in its identity.
    TfmBlockFrame(QWidget* owner, int treeKind, int wireType, BlockExchange exchange);
    // Several blocks: Get reads all or keeps none, Set waits for all.
    TfmBlockFrame(QWidget* owner, int treeKind, int wireType, std::vector<BlockExchange> exchanges);

    void SetActive(bool active) override;
    // Reads the block again; the main window has sent the factory setting.
    // 0 when the unit answered, else -1 (also, sending nothing, while the
    // frame's controls wait for its first use).
    int AfterFactorySetting() override;
    bool CheckDeviceType(const std::string& ip, int port) override;
    void OnAddressChanged(bool changed) override;

    BlockBinding& Block(std::size_t index = 0) { return blocks_.At(index); }
    BlockGroup& Blocks() { return blocks_; }
    int WireType() const { return wireType_; }

    QPushButton* btnGet;
    QPushButton* btnSet;

    // "getting failure" when the unit does not answer.
    void btnGetClick();
    // "Setting failure" when the unit does not echo the Set.
    void btnSetClick();

protected:
    // The catalog captions of Get and Set.
    void LoadButtonCaptions();
    // The whole read and write behind Get and Set: the block alone, unless a
    // frame has values beside it. ReadUnit is true when the block came.
    virtual bool ReadUnit();
    virtual BlockBinding::SetResult WriteUnit();

private:
    BlockGroup blocks_;
    int wireType_;
};

}  // namespace vek
