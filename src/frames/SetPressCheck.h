#pragma once
// A Set button gated on a read of its unit. The gate enables it after a good
// read, but the unit addressed may have changed since: pressed while its
// values were not read from the unit addressed now, it sends nothing, turns
// disabled and tells the operator to read the unit first, instead of doing
// nothing without a word.
//
//   CheckSetPresses(btnSet, [this] { return Held(); }, [this] { UpdateButton(); });
//
// Every Set that sends nothing because its values were not read from the
// unit addressed now says so in one text, whichever binding or page refused:
//
//   if (!haveTable_) { TellNotRead(this); return; }  // the kit's bindings do it themselves
//   TellNotRead(CatalogFormat(MsgId::FmtLayerPidPassNotRead, layer), this);  // names what stayed out
//
// A press tells the one text once: it waits until the press's handler is
// over, and gives way to a text of the page that names what was left out.
#include "frames/BlockBinding.h"

#include <functional>

class QAbstractButton;
class QString;
class QWidget;

namespace vek {

// Calling it again for the same button replaces the check (a new gate).
void CheckSetPresses(QAbstractButton* button, std::function<bool()> held, std::function<void()> update);

// A Set sent nothing (or left out a part) that was not read from this unit.
void TellNotRead(QWidget* near = nullptr);
// The same in the page's own words, shown at once.
void TellNotRead(const QString& text, QWidget* near);

// A Set's end told: true when the unit took it; a unit that did not answer
// says Setting failure (a Set not read has told itself).
bool TellSetResult(BlockBinding::SetResult result, QWidget* near);

}  // namespace vek
