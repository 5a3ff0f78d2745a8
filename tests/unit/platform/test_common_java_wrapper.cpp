// The host's callback into the game: the back key on every kind of scene and popup, its
// 0.05 s deferral on the frame schedule, the invitation question, and links nobody installed.
// The screens are fakes: a popup that answers the back key and records what it is told.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "game/Common.h"
#include "game/CommonGame.h"
#include "hosts/HostMethodTable.h"
#include "platform/CommonJavaWrapper.h"
#include "tests/unit/platform/PlatformFixture.h"

namespace platformtest {
namespace {

using bw::Node;
using bw::Vec2;

// What the fakes saw, in order.
std::vector<std::string> gEvents;

// Stands in for both the pause and the confirm popup. It is a Layer, so it can be hung in the
// scene and found by tag, and a PopupBackKey, so the wrapper can ask it how to take the back key.
// What it was given is kept in plain fields that the tests read back.
class FakePopup : public bw::Layer, public PopupBackKey {
  public:
    // The popup is autoreleased, so once the pool lets go only its parent keeps it alive. A test
    // that removes one must not read its fields afterwards.
    static FakePopup* create(std::string kind, Node* owner) {
        auto* popup = new FakePopup();
        popup->init();
        popup->autorelease();
        popup->kind = std::move(kind);
        popup->owner = owner;
        return popup;
    }
    bool isCloseOnBack() override { return closeOnBack; }
    // The event is recorded before the removal because removeFromParent can drop the last
    // reference, after which kind would be gone.
    void onEventNoClick() override {
        gEvents.push_back("no click " + kind);
        removeFromParent();
    }

    std::string kind;
    // The node passed as owner by whoever made the popup. It need not be the parent: the exit
    // question hangs on the scene but has the main layer as owner.
    Node* owner = nullptr;
    bool closeOnBack = true;
    // Filled only by the createConfirmPopup link. The exit question leaves no empty, and calling
    // an empty std::function throws, so tests check before they call.
    std::function<void()> yes, no;
    // Starts at -1 because 0 is a real value, the exit question; a popup whose text was never set
    // stays distinguishable from it.
    int spriteText = -1;
    Vec2 textAt;
    std::string text;
    float textScale = 0;
};

// Where CommonGame::saveGame finds a game manager; the fake save link never reads it.
alignas(64) unsigned char gManagerStandIn[64];

class JavaWrapperTest : public PlatformTest {
  protected:
    // The base runs first because runScene and the audio need the engine it brings up. The wrapper
    // links set here are cleared again by the base TearDown, the others by this class.
    void SetUp() override {
        PlatformTest::SetUp();
        gEvents.clear();
        CommonJavaWrapper::Links links;
        // Captures the fixture rather than a value, so a test can change sceneId at any moment and
        // the next query sees it.
        links.getCurSceneID = [this] { return sceneId; };
        links.createPausePopup = [](Node* owner) { return FakePopup::create("pause", owner); };
        links.createConfirmPopup = [](Node* owner, std::function<void()> yes,
                                      std::function<void()> no) {
            FakePopup* p = FakePopup::create("confirm", owner);
            p->yes = std::move(yes);
            p->no = std::move(no);
            return p;
        };
        // The downcasts here and in setText hold because the two create links above hand out
        // nothing but FakePopup.
        links.setSpriteText = [](Node* popup, int number, Vec2 at) {
            static_cast<FakePopup*>(popup)->spriteText = number;
            static_cast<FakePopup*>(popup)->textAt = at;
        };
        links.setText = [](Node* popup, const char* name, float scale, Vec2 at) {
            auto* p = static_cast<FakePopup*>(popup);
            // Building a std::string from a null pointer is undefined, so a null name is recorded
            // as a visible marker instead.
            p->text = name ? name : "(null)";
            p->textScale = scale;
            p->textAt = at;
        };
        links.runSceneWithID = [](int id) { gEvents.push_back("run scene " + std::to_string(id)); };
        CommonJavaWrapper::setLinks(links);
        CommonGame::gManager = reinterpret_cast<GameManager*>(gManagerStandIn);
        CommonGame::setLinks({[](GameManager&) { gEvents.push_back("save"); }, nullptr});
        Common::setCurrentSceneIdSource([] { return 3; });  // the playing scene

        scene = runScene();
        mainLayer = addLayer(1, 0);
        addLayer(2, 1);
        addLayer(3, 2);
        timerLayer = addLayer(4, 3);
        // Drops audio requests made while the scene was built, so clicks() counts only what the
        // test itself causes.
        audio.clearRequests();
    }

    void TearDown() override {
        CommonGame::setLinks({});
        Common::setCurrentSceneIdSource({});
        CommonGame::gManager = nullptr;
        // The name is static and would otherwise carry from one test into the next.
        CommonJavaWrapper::strInvitation.clear();
        PlatformTest::TearDown();
    }

    Node* addLayer(int tag, int z) {
        Node* layer = bw::Layer::create();
        scene->addChild(layer, z, tag);
        return layer;
    }

    // The host raising an event between frames, as the hosts do.
    static void hostEvent(int code) {
        bwhost::raiseHostEvent(&Java_com_tarnvale_source_CWrapper_nativeCallback, code);
    }
    static void back() { hostEvent(0); }

    // Every child of `parent` tagged as a popup.
    static std::vector<FakePopup*> popupsOn(const Node* parent) {
        // Looks at direct children only, so a nested popup is counted on its own parent and not on
        // the scene. A node tagged 10 that is no FakePopup comes back as null and still counts.
        std::vector<FakePopup*> found;
        for (Node* child : parent->getChildren())
            if (child->getTag() == 10) found.push_back(dynamic_cast<FakePopup*>(child));
        return found;
    }

    FakePopup* openPopup(const char* kind, bool closeOnBack, Node* on = nullptr) {
        // Uses tag 10 and z-order 1, like the popups the wrapper opens, so the wrapper takes it
        // for an open popup. Without a parent given it goes on the scene.
        FakePopup* p = FakePopup::create(kind, mainLayer);
        p->closeOnBack = closeOnBack;
        (on ? on : scene)->addChild(p, 1, 10);
        return p;
    }

    int clicks() const {
        int n = 0;
        for (const std::string& f : audio.effectsPlayed()) n += f == "click.mp3";
        return n;
    }

    // The id the wrapper is told. The tests use 1 for the main menu, 3 for playing, 5 for some
    // other scene and 10 for loading.
    int sceneId = 1;
    bw::Scene* scene = nullptr;
    Node* mainLayer = nullptr;
    Node* timerLayer = nullptr;
};

TEST_F(JavaWrapperTest, BackOnTheMainMenuAsksToLeaveAfterTheDeferral) {
    back();
    // The two steps straddle the delay: 0.049 s is still short of 0.05 s, and the next 0.002 s
    // brings the total to 0.051 s.
    director()->stepFrame(0.049f);
    EXPECT_TRUE(popupsOn(scene).empty()) << "the question waits 0.05 s";
    EXPECT_EQ(clicks(), 0);
    director()->stepFrame(0.002f);
    const auto popups = popupsOn(scene);
    ASSERT_EQ(popups.size(), 1u);
    FakePopup* ask = popups[0];
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->kind, "confirm");
    EXPECT_EQ(ask->getLocalZOrder(), 1);
    EXPECT_EQ(ask->owner, mainLayer);
    EXPECT_EQ(ask->spriteText, 0) << "the exit question";
    bw::test::expectNear(ask->textAt, Vec2(384, 563.2f));
    EXPECT_EQ(clicks(), 1);
    EXPECT_FALSE(ask->no) << "the question has no no action";

    // Runs the wrapper's own yes action directly, as a tap on the button would. No frame is
    // stepped in between, so its effects are immediate.
    ask->yes();
    EXPECT_EQ(gEvents, std::vector<std::string>{"save"});
    EXPECT_TRUE(director()->isEnded()) << "yes on the main menu ends the application";
}

TEST_F(JavaWrapperTest, BackOnAnotherSceneAsksToSaveAndYesGoesToTheMainMenu) {
    sceneId = 5;
    back();
    frames(4);
    const auto popups = popupsOn(scene);
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0]->spriteText, 2) << "the save question";
    popups[0]->yes();
    // The order matters: the game is saved before the scene changes.
    EXPECT_EQ(gEvents, (std::vector<std::string>{"save", "run scene 1"}));
    EXPECT_FALSE(director()->isEnded());
}

TEST_F(JavaWrapperTest, BackWhilePlayingOpensThePausePopup) {
    sceneId = 3;
    back();
    frames(4);
    const auto popups = popupsOn(scene);
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0]->kind, "pause");
    EXPECT_EQ(popups[0]->owner, mainLayer);
    EXPECT_EQ(popups[0]->getLocalZOrder(), 1);
    EXPECT_EQ(clicks(), 1);
}

TEST_F(JavaWrapperTest, BackWithAPopupOpenLetsThePopupAnswer) {
    FakePopup* stays = openPopup("game over", false);
    back();
    frames(6);
    EXPECT_EQ(popupsOn(scene), std::vector<FakePopup*>{stays}) << "not closing on back: nothing";
    EXPECT_TRUE(gEvents.empty());

    // The first popup has to go, or it would still be the one found on the scene when the second
    // back press arrives.
    stays->removeFromParent();
    openPopup("pause", true);
    back();
    // Checked before any frame runs: an open popup is answered at once, and only a new question is
    // deferred.
    EXPECT_EQ(gEvents, std::vector<std::string>{"no click pause"});
    frames(6);
    EXPECT_TRUE(popupsOn(scene).empty()) << "answering the popup asks no new question";
    EXPECT_EQ(clicks(), 0);
}

TEST_F(JavaWrapperTest, BackClosesANestedPopupWithoutAskingEither) {
    // Builds a popup inside a popup. The back key takes away the inner one directly, so
    // onEventNoClick is called on neither and the event list stays empty.
    FakePopup* top = openPopup("pause", true);
    openPopup("confirm", true, top);
    back();
    EXPECT_TRUE(popupsOn(top).empty()) << "the nested popup is removed at once";
    EXPECT_EQ(popupsOn(scene), std::vector<FakePopup*>{top});
    frames(6);
    EXPECT_TRUE(gEvents.empty()) << "neither popup was asked";
    EXPECT_EQ(clicks(), 0);
}

TEST_F(JavaWrapperTest, OnlyTheBackKeyOutsideLoadingIsActedOn) {
    for (int code : {1, 2, -1, 99}) {
        hostEvent(code);
        frames(6);
        EXPECT_TRUE(popupsOn(scene).empty()) << "code " << code;
    }
    sceneId = 10;
    back();
    frames(6);
    EXPECT_TRUE(popupsOn(scene).empty()) << "the back key is ignored while loading";
    EXPECT_EQ(clicks(), 0);
    EXPECT_EQ(liveHostRefs(), 0u);
}

TEST_F(JavaWrapperTest, HostStringsAreReadAndIgnored) {
    bw::HostEnv* env = bw::HostMethods::getInstance()->getEnv();
    bw::HostString* a = env->newStringUTF("first");
    // Only this call carries code 0, the back key; the next has code 7 and a null environment. One
    // popup at the end therefore shows that the strings changed nothing.
    Java_com_tarnvale_source_CWrapper_nativeCallback(env, nullptr, 0, a, nullptr);
    Java_com_tarnvale_source_CWrapper_nativeCallback(nullptr, nullptr, 7, nullptr, a);
    // The test made this reference, so the test gives it back.
    env->deleteLocalRef(a);
    frames(4);
    EXPECT_EQ(popupsOn(scene).size(), 1u);
}

TEST_F(JavaWrapperTest, PressesBeforeTheQuestionShowsAskOnce) {
    back();
    frames(1);
    // The second press comes while the first question is still waiting, so both must end in one
    // popup and one click.
    back();
    frames(6);
    EXPECT_EQ(popupsOn(scene).size(), 1u);
    EXPECT_EQ(clicks(), 1);
}

TEST_F(JavaWrapperTest, APopupOpenedDuringTheDeferralIsNotCoveredByASecond) {
    back();
    // Nothing is open at the press, so a question is scheduled; by the time it is due this popup
    // is there, and the question is dropped without a click.
    FakePopup* opened = openPopup("pause", true);
    frames(6);
    EXPECT_EQ(popupsOn(scene), std::vector<FakePopup*>{opened});
    EXPECT_EQ(clicks(), 0);
}

TEST_F(JavaWrapperTest, TheDeferredQuestionDiesWithItsScene) {
    back();
    director()->replaceScene(bw::Scene::create());
    frames(6);
    // Asks the director for the running scene because the fixture's scene pointer may be dangling
    // after the replacement.
    EXPECT_TRUE(popupsOn(director()->getRunningScene()).empty());
    EXPECT_EQ(clicks(), 0);
}

TEST_F(JavaWrapperTest, LinksNobodyInstalledLogOnceAndDoNothing) {
    CommonJavaWrapper::setLinks({});
    bw::ScopedLogCapture log;
    back();
    back();
    frames(6);
    EXPECT_TRUE(popupsOn(scene).empty());
    // Two presses but one line: a missing link is reported the first time only.
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.contains("getCurSceneID"));

    // Only the scene id: the question cannot be made, and says so once.
    CommonJavaWrapper::Links onlyId;
    onlyId.getCurSceneID = [] { return 1; };
    CommonJavaWrapper::setLinks(onlyId);
    // Each round waits out the deferral, so the missing popup link is reached twice, yet the log
    // grows only from one line to two.
    for (int i = 0; i < 2; ++i) {
        back();
        frames(6);
    }
    EXPECT_TRUE(popupsOn(scene).empty());
    EXPECT_EQ(log.lines().size(), 2u);
    EXPECT_TRUE(log.contains("createConfirmPopup"));
}

TEST_F(JavaWrapperTest, TheInvitationAsksAfterTheDeferralAndNoDeclines) {
    CommonJavaWrapper::sharedJavaWrapper()->showPopupInvitation("Robin");
    // The name is stored at once; only the popup waits for the deferral.
    EXPECT_EQ(CommonJavaWrapper::strInvitation, "Robin");
    director()->stepFrame(0.049f);
    EXPECT_TRUE(popupsOn(scene).empty());
    director()->stepFrame(0.002f);
    const auto popups = popupsOn(scene);
    ASSERT_EQ(popups.size(), 1u);
    FakePopup* ask = popups[0];
    EXPECT_EQ(ask->owner, mainLayer);
    EXPECT_EQ(ask->getLocalZOrder(), 1);
    EXPECT_EQ(ask->text, "Robin");
    EXPECT_FLOAT_EQ(ask->textScale, 0.65f);
    bw::test::expectNear(ask->textAt, Vec2(384, 588.8f));
    ASSERT_TRUE(ask->yes && ask->no);

    ask->yes();
    EXPECT_TRUE(calls.empty()) << "accepting sends nothing further";
    ask->no();
    EXPECT_EQ(calls, (std::vector<HostCall>{{"declineInviteToRoom", {}}}));
}

TEST_F(JavaWrapperTest, TheInvitationOpensInsideAnOpenPopup) {
    FakePopup* open = openPopup("weapons", false);
    CommonJavaWrapper::sharedJavaWrapper()->showPopupInvitation("Sam");
    frames(4);
    const auto inner = popupsOn(open);
    ASSERT_EQ(inner.size(), 1u);
    // With a popup open, the invitation becomes its child and has it as owner, in place of the
    // main layer.
    EXPECT_EQ(inner[0]->owner, open);
    EXPECT_EQ(inner[0]->getLocalZOrder(), 1);
    EXPECT_EQ(popupsOn(scene), std::vector<FakePopup*>{open});
}

}  // namespace
}  // namespace platformtest
