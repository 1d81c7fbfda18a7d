#pragma once
// The NIT of a QAM modulator as an editable tree of its fields: Get reads the
// unit's NIT (numbered datagrams of transport-stream packets), Parse the NIT
// the unit finds in its input (up to 10 sections), Set writes the tree back
// in 1000-byte chunks, each table (table_id and network_id) numbered on its
// own at its own version. Every field is edited through the value edit; the
// pop-up menu adds and deletes descriptors and transport streams.
#include "core/NitSection.h"
#include "widgets/TTagTreeView.h"

#include <QWidget>

#include <compare>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QPushButton;
class QToolButton;

namespace vek {

// Tags of the tree's nodes; descriptor nodes carry their descriptor tag (0 to 255).
enum NitNodeKind : int {
    kNitPlainNode = -1,
    kNitNetworkNameDescNode = 64,
    kNitSatelliteNode = 67,
    kNitCableNode = 68,
    kNitNameNode = 10001,
    kNitIntNode = 10002,
    kNitRealNode = 10004,
    kNitStreamNode = 100000,
    kNitStreamLoopNode = 100002,
    kNitSectionNode = 100003,
    kNitDescLoopNode = 100004,
};

class TNitTreeView : public TTagTreeView {
    Q_OBJECT
public:
    explicit TNitTreeView(QWidget* parent = nullptr) : TTagTreeView(parent) {}

    TTagTreeNode* Root() { return Items().GetFirstNode(); }
    // A new empty tree: "NIT" > one section with network id 0 and empty loops.
    void InitEmpty();
    void Clear();
    TTagTreeNode* AddRoot();
    void AddSection(const NitSection& section);
    // The section under a section node, as the serialiser writes it.
    NitSection SectionOf(const TTagTreeNode* sectionNode) const;

    TTagTreeNode* AddDescriptor(TTagTreeNode* loop, const NitDescriptor& d);
    TTagTreeNode* AddStream(TTagTreeNode* loop, const NitTransportStream& s);
    // Formats the node's own caption and those of its children from their values.
    void FormatCaptions(TTagTreeNode* node);
};

class TfmNitTree : public QWidget {
    Q_OBJECT
public:
    explicit TfmNitTree(QWidget* parent = nullptr);

    void InitTree();
    TNitTreeView* Tree() const { return tree_; }

    // Get and Parse replace the tree only with a whole read; a read that did
    // not come whole is told ("Get Nit Fail") and leaves the tree as it was.
    void btnGetClick();
    void btnSetClick();
    void btnParseClick();
    // Whether the last Get or Parse read the unit's tables whole.
    bool ReadWhole() const { return readWhole_; }
    void btnPostClick();
    void pmiNetwork_name_descriptorClick();
    void pmiSatellite_delivery_system_descriptorClick();
    void pmiCable_delivery_system_descriptorClick();
    void pmiOtherDescriptorClick();
    void pmiAddTransport_streamClick();
    void pmiDelClick();

    // The selection's value into the edits, and which edits take input.
    void TreeChange(TTagTreeNode* node);
    // Enables the menu items for the selected node; false without a selection.
    bool PreparePopup();

    // The unit the frame talks to; the main window copies it in on selection.
    void SetDeviceIp(const std::string& ip) { DevIp = ip.substr(0, 15); }
    std::string DevIp;
    // Receive timeouts of Get (per reply) and Parse (per section).
    void SetReplyTimeouts(int getMs, int parseMs)
    {
        getTimeoutMs_ = getMs;
        parseTimeoutMs_ = parseMs;
    }

    QWidget* Panel6;
    QLabel* lblDescriptor_tag;
    QLineEdit* edtDescriptor_tag;
    QLabel* lblValue;
    QLineEdit* edtValue;
    QToolButton* btnPost;
    QPushButton* btnGet;
    QPushButton* btnSet;
    QPushButton* btnParse;
    QMenu* pmNit;
    QMenu* pmiAddDesc;
    QAction* pmiNetwork_name_descriptor;
    QAction* pmiSatellite_delivery_system_descriptor;
    QAction* pmiCable_delivery_system_descriptor;
    QAction* pmiOtherDescriptor;
    QAction* pmiAddTransport_stream;
    QAction* pmiDel;

private:
    void TreeMouseDown(Qt::MouseButton button, const QPoint& position);
    TTagTreeNode* SelectedOfKind(int kind) const;
    // The tree anew: the root and the sections under it.
    void ShowSections(const std::vector<NitSection>& sections);
    void AddToSelectedLoop(const NitDescriptor& d);
    // A table of the NIT: its sections share table_id and network_id.
    struct TableKey {
        std::uint8_t tableId = kNitTableId;
        std::uint16_t networkId = 0;
        auto operator<=>(const TableKey&) const = default;
    };
    using Sections = std::vector<std::vector<std::uint8_t>>;
    // The section nodes of one table, in tree order, and their places among
    // all section nodes.
    struct TreeTable {
        TableKey key;
        std::vector<NitSection> sections;
        std::vector<std::size_t> places;
    };
    // A table as the unit sends it: its version and its sections.
    struct SentTable {
        std::uint8_t version = 0;
        Sections sections;
    };
    using SentTables = std::map<TableKey, SentTable>;
    struct Unit {
        std::string ip;
        int port = 0;
        auto operator<=>(const Unit&) const = default;
    };

    // The tree's tables in the order they first appear; nothing (and fault_
    // says why) when a number does not fit or a table has over 256 sections.
    std::optional<std::vector<TreeTable>> TreeTables();
    // The table's sections at version, numbered 0 to n-1; nothing (and fault_
    // says why) when one does not serialise.
    std::optional<Sections> TableSections(const TreeTable& table, std::uint8_t version);
    // Sends the packets in chunks; false (with the message shown) when they did not all leave.
    bool SendPackets(const std::vector<std::uint8_t>& packets);

    TNitTreeView* tree_ = nullptr;
    int getTimeoutMs_ = 500;
    int parseTimeoutMs_ = 4000;
    // The tables each unit sends, by its last Get or the last Set it took:
    // a Set steps their versions. Reading another unit forgets none of them.
    std::map<Unit, SentTables> sent_;
    QString fault_;
    bool readWhole_ = false;
};

}  // namespace vek
