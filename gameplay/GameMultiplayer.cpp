// GameMultiplayer: see the header.
#include "gameplay/GameMultiplayer.h"

#include <utility>

#include "engine/Label.h"
#include "engine/Node.h"
#include "game/Common.h"
#include "game/CommonGame.h"
#include "platform/CommonPlatform.h"
#include "platform/MessageData.h"

namespace {

// Built on first use; until setLinks is called the functions in it are empty, which
// initMultiplayer checks before calling.
GameMultiplayer::Links& links() {
    static GameMultiplayer::Links installed;
    return installed;
}

constexpr std::int32_t kMaxRandomNumber = 10000;

}  // namespace

GameMultiplayer::GameMultiplayer() = default;
GameMultiplayer::~GameMultiplayer() = default;

void GameMultiplayer::setLinks(Links newLinks) {
    links() = std::move(newLinks);
}

void GameMultiplayer::initMultiplayer() {
    const auto& isMultiplayer = links().isPlayingMultiplayerScene;
    // Outside a multiplayer scene nothing is drawn or reset. The number has to be drawn here,
    // before matchStarted sends it.
    if (!isMultiplayer || !isMultiplayer()) return;
    myRandomNumber = Common::getRandomNumber(0, kMaxRandomNumber);
    setGameState(kWaitingForMatch);
    isHost = false;
    isOtherRandomNumberReceived = false;
    // A value apart from the 1 and 0 that a game-over message sets; matchEnded uses it too.
    matchResult = 2;
    otherScore = 0;
    otherName.clear();
    _initWaitingForOtherPlayerBg();
    _initScoreBoardContent();
}

void GameMultiplayer::setGameState(GameState state) {
    gameState = state;
    // Both sides announce their score on entering play: the host from tryStartGame, the other on
    // receiving the begin message.
    if (state == kPlaying) sendGameScore();
}

void GameMultiplayer::matchStarted() {
    // The other side's number can arrive before this call. matchProcessing has then noted it but
    // left the state alone, so the exchange is already complete here.
    setGameState(isOtherRandomNumberReceived ? kNumbersExchanged : kWaitingForNumber);
    sendRandomNumber();
    tryStartGame();
}

void GameMultiplayer::tryStartGame() {
    // Called after either half of the exchange, since either can finish last; the call that comes
    // too early does nothing.
    if (!isHost || gameState != kNumbersExchanged) return;
    sendGameBegin();
    setGameState(kPlaying);
}

void GameMultiplayer::matchProcessing(const MessageData& message, const std::string& senderName) {
    switch (message.messageType) {
        case 0:
            if (message.randomNumber == myRandomNumber) {
                // A tie decides nothing: this side draws again and the exchange goes on.
                myRandomNumber = Common::getRandomNumber(0, kMaxRandomNumber);
                sendRandomNumber();
                return;
            }
            // Both sides compare the same two numbers, so one becomes host: with 7000 here and
            // 4000 there, this side is host and the other is not.
            isHost = myRandomNumber > message.randomNumber;
            isOtherRandomNumberReceived = true;
            if (gameState == kWaitingForNumber) setGameState(kNumbersExchanged);
            tryStartGame();
            return;
        case 1:
            setGameState(kPlaying);
            return;
        case 2:
            // The name is taken from the first score message and kept; later ones update just the
            // score.
            if (otherName.empty()) {
                if (lblOtherName) lblOtherName->setString(senderName);
                otherName = senderName;
            }
            otherScore = message.currentScore;
            return;
        case 3:
            matchResult = message.gameOverFlag ? 1 : 0;
            _matchOver();
            return;
        default:
            return;
    }
}

void GameMultiplayer::matchEnded() {
    // Once the match has ended, a late call must not replace the result already set.
    if (gameState == kEnded) return;
    matchResult = 2;
    _matchOver();
}

void GameMultiplayer::_update() {
    _updateProgressPercent();
    if (gameState != kPlaying) return;
    if (waitingNode1) waitingNode1->setVisible(false);
    if (waitingNode2) waitingNode2->setVisible(false);
}

// --- messages ---

void GameMultiplayer::sendRandomNumber() {
    // Starting from the default message leaves the fields this type does not use at their
    // defaults. The type numbers 0 to 3 in these senders must match the cases in matchProcessing.
    MessageData data = Common::getDefaultMessageData();
    data.messageType = 0;
    data.randomNumber = myRandomNumber;
    CommonPlatform::sharedPlatform()->sendMessageData(data);
}

void GameMultiplayer::sendGameBegin() {
    MessageData data = Common::getDefaultMessageData();
    data.messageType = 1;
    CommonPlatform::sharedPlatform()->sendMessageData(data);
}

void GameMultiplayer::sendGameScore() {
    MessageData data = Common::getDefaultMessageData();
    data.messageType = 2;
    data.currentScore = CommonGame::lCurScore;
    CommonPlatform::sharedPlatform()->sendMessageData(data);
}

void GameMultiplayer::sendGameOver(bool flag) {
    MessageData data = Common::getDefaultMessageData();
    data.messageType = 3;
    data.gameOverFlag = flag;
    CommonPlatform::sharedPlatform()->sendMessageData(data);
}
