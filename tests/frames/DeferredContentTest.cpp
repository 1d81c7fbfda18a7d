/*
 * Checks that a frame can put off making its controls until it is first used. Inside a
 * DeferContent scope the build function is kept, and calls that need the controls are kept behind
 * it; ensuring the content, activating the frame or showing it runs the build and then those calls
 * in order. Outside such a scope the build runs at once. A build that throws is final: its kept
 * calls are dropped and it is not tried again.
 */
#include "frames/TfmDev.h"
#include "support/qt/DialogScript.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace vek;
using vek::test::DialogScript;

namespace {

// A frame whose one control is its content; it notes what reached it.
class TfmProbe : public TfmDev {
public:
    // The trace is held by reference and must outlive the frame. Member initialisers run before
    // this body, so the null default of the label cannot overwrite one built at once.
    explicit TfmProbe(std::vector<std::string>& trace) : TfmDev(nullptr), trace_(trace)
    {
        BuildContent([this] {
            trace_.push_back("build");
            lblCaption = new QLabel(this);
            lblCaption->setObjectName("lblCaption");
        });
    }

    // AfterContent returns true when it has taken the call over, and going on then would use a
    // null label. When the kept call comes back after the build it returns false, and the body
    // runs.
    void LoadCaptions() override
    {
        if (AfterContent([this] { LoadCaptions(); }))
            return;
        trace_.push_back("captions");
        lblCaption->setText("Caption");
    }

    void SetImageList(const TImageList* images) override
    {
        // Only the pointer is kept, so the list must still exist when the build runs.
        if (AfterContent([this, images] { SetImageList(images); }))
            return;
        // A null list is traced as -1 to tell it from an empty one, traced as 0.
        trace_.push_back("images " + std::to_string(images ? images->size() : -1));
    }

    QLabel* lblCaption = nullptr;

private:
    std::vector<std::string>& trace_;
};

// The scope ends on return, yet the frame stays deferred, because that was settled while it was
// being constructed.
std::unique_ptr<TfmProbe> DeferredProbe(std::vector<std::string>& trace)
{
    const DeferContent defer;
    return std::make_unique<TfmProbe>(trace);
}

}  // namespace

TEST(DeferredContent, OutsideTheScopeTheFrameBuildsAtOnce)
{
    std::vector<std::string> trace;
    TfmProbe frame(trace);
    frame.LoadCaptions();
    EXPECT_TRUE(frame.ContentBuilt());
    EXPECT_EQ(trace, (std::vector<std::string>{"build", "captions"}));
    EXPECT_EQ(frame.lblCaption->text(), "Caption");
}

TEST(DeferredContent, CallsBeforeTheFirstUseRunInTheirOrderAfterTheBuild)
{
    std::vector<std::string> trace;
    const TImageList images{QIcon(), QIcon()};
    auto frame = DeferredProbe(trace);
    frame->LoadCaptions();
    frame->SetImageList(&images);
    EXPECT_FALSE(frame->ContentBuilt());
    EXPECT_TRUE(trace.empty());
    EXPECT_EQ(frame->findChild<QLabel*>("lblCaption"), nullptr);

    // The second call must find nothing to do: the trace holds one build and each kept call once.
    frame->EnsureContent();
    frame->EnsureContent();
    EXPECT_EQ(trace, (std::vector<std::string>{"build", "captions", "images 2"}));
    ASSERT_NE(frame->lblCaption, nullptr);
    EXPECT_EQ(frame->lblCaption->text(), "Caption");

    frame->LoadCaptions();
    EXPECT_EQ(trace.back(), "captions") << "once built, calls run at once";
}

TEST(DeferredContent, FirstUseIsActivationOrShow)
{
    struct Case {
        const char* use;
        void (*act)(TfmProbe&);
        bool builds;
    };
    // Being told an address or deactivated does not count as use, so a page nobody opens costs no
    // controls.
    const Case cases[] = {
        {"activated", [](TfmProbe& f) { f.SetActive(true); }, true},
        {"deactivated", [](TfmProbe& f) { f.SetActive(false); }, false},
        {"shown", [](TfmProbe& f) { f.show(); }, true},
        {"told an address", [](TfmProbe& f) { f.SetAddress("10.0.0.1", 5000); }, false},
    };
    for (const Case& c : cases) {
        std::vector<std::string> trace;
        auto frame = DeferredProbe(trace);
        // Kept before the act, so the trace shows that a first use runs the waiting calls as well
        // as the build.
        frame->LoadCaptions();
        c.act(*frame);
        EXPECT_EQ(frame->ContentBuilt(), c.builds) << c.use;
        if (c.builds) {
            EXPECT_EQ(trace, (std::vector<std::string>{"build", "captions"})) << c.use;
        }
        frame->SetActive(false);
    }
}

// The end of the inner scope must not end the outer one, as a plain flag set back to false would.
TEST(DeferredContent, ScopesNest)
{
    std::vector<std::string> trace;
    std::unique_ptr<TfmProbe> inner;
    {
        const DeferContent outer;
        {
            const DeferContent nested;
        }
        EXPECT_TRUE(DeferContent::Active());
        inner = std::make_unique<TfmProbe>(trace);
    }
    EXPECT_FALSE(DeferContent::Active());
    EXPECT_FALSE(inner->ContentBuilt());
}

TEST(DeferredContent, ABuildThatThrowsIsNotBuiltAndNeverRunsAgain)
{
    DeferredContent content;
    int builds = 0;
    std::vector<std::string> ran;
    {
        const DeferContent defer;
        content.Build([&] {
            ++builds;
            throw std::runtime_error("no memory for the controls");
        });
    }
    // True tells the caller to stop there, both while the build waits and after it has failed. The
    // first Ensure passes on the build's own exception, later ones throw ContentBuildFailed.
    EXPECT_TRUE(content.After([&] { ran.push_back("captions"); }));
    EXPECT_THROW(content.Ensure(), std::runtime_error);
    EXPECT_FALSE(content.Built());
    EXPECT_TRUE(content.Failed());
    // Nothing runs on half-made controls: kept calls are gone, later ones
    // are dropped, and the build does not run over them again.
    EXPECT_TRUE(content.After([&] { ran.push_back("images"); }));
    EXPECT_THROW(content.Ensure(), ContentBuildFailed);
    EXPECT_EQ(builds, 1);
    EXPECT_TRUE(ran.empty());
}

TEST(DeferredContent, AFailedBuildShownByTheEventLoopIsReportedNotThrown)
{
    class TfmFailing : public TfmDev {
    public:
        TfmFailing() : TfmDev(nullptr)
        {
            BuildContent([] { throw std::runtime_error("broken"); });
        }
    };
    std::unique_ptr<TfmFailing> frame;
    {
        const DeferContent defer;
        frame = std::make_unique<TfmFailing>();
    }
    // Set up before the show, so that it is there when the failed build brings up its message.
    DialogScript dialogs;
    frame->show();  // would abort if the exception crossed the event hook
    EXPECT_FALSE(frame->ContentBuilt());
    EXPECT_EQ(dialogs.messageTexts(), QStringList{"broken"}) << "the operator is told";
}
