#pragma once
// The frame of a unit with its parameter blocks behind Get and Set (one, or
// several read and sent together as a group): the bindings, the two buttons, and what such frames do alike: read the
// block when activated while the unit is online and after a factory setting,
// forget it and show every value unknown when the address changes, and tell
// the operator when a pressed
// Get or Set gets no answer. A frame derives from it, builds its controls and
// hands its field tables to Block(i).SetFields, and the values it reads with
// requests of their own to Side().SetRows (frames/SideValueRows.h).
//
// A re-activation (the monitor activates the shown frame again whenever any
// unit comes online) reads only a frame that holds no good read of its unit:
// what the operator sees and edits stays.
#include "frames/BlockBinding.h"
#include "frames/BlockGroup.h"
#include "frames/SideValueRows.h"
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
    SideValueRows& Side() { return side_; }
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
    // The whole read and write behind Get and Set: the block, then the side
    // rows (written before and after the block as they say). ReadUnit is true
    // when the block came.
    virtual bool ReadUnit();
    virtual BlockBinding::SetResult WriteUnit();
    // Whether SetActive reads the unit now: active, online, and not a
    // re-activation of a frame that holds a good read.
    bool ActivationReads() const;

private:
    BlockGroup blocks_;
    SideValueRows side_;
    int wireType_;
};

}  // namespace vek
