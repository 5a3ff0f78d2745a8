// GameMultiplayer: the state and message protocol of a two-player match (the start decision by
// exchanged random numbers, score reports, game over). It is the base of the game manager and
// of GameGrid. No screen of this game starts a match, so in single play these members stay idle.
//
// It does not show a match: the waiting screen, score board, progress and win check are empty
// hooks for a subclass that would. Messages go out through CommonPlatform::sendMessageData;
// received ones come in through matchProcessing (no host event delivers them yet).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/Ref.h"

namespace bw {
class Label;
class Node;
}  // namespace bw

struct MessageData;

class GameMultiplayer : public bw::Ref {
  public:
    enum GameState : std::int32_t {
        kWaitingForMatch = 0,
        kWaitingForNumber = 1,
        kNumbersExchanged = 2,
        kPlaying = 3,
        kEnded = 4,
    };

    ~GameMultiplayer() override;

    // What the match base needs from the screens; an empty link answers false (this game
    // has no multiplayer scene).
    struct Links {
        std::function<bool()> isPlayingMultiplayerScene;
    };
    static void setLinks(Links links);

    // Only in a multiplayer scene: a new number in [0, 10000] and a fresh match state.
    void initMultiplayer();
    void matchStarted();
    void matchEnded();
    void matchProcessing(const MessageData& message, const std::string& senderName);
    void tryStartGame();
    void setGameState(GameState state);
    bool isPlayingMultiplayerActive() const { return gameState == kPlaying; }
    bool multiplayerWinCondCheck() const { return false; }

    void sendRandomNumber();
    void sendGameBegin();
    void sendGameScore();
    void sendGameOver(bool flag);

    // Per-frame hook of a match.
    void _update();

    std::int32_t getMyRandomNumber() const { return myRandomNumber; }
    bool getIsOtherRandomNumberReceived() const { return isOtherRandomNumberReceived; }
    GameState getGameState() const { return gameState; }
    bool getIsHost() const { return isHost; }
    std::int32_t getMatchResult() const { return matchResult; }
    std::int32_t getOtherScore() const { return otherScore; }
    const std::string& getOtherName() const { return otherName; }

  protected:
    GameMultiplayer();

    virtual void _initWaitingForOtherPlayerBg() {}
    virtual void _initScoreBoardContent() {}
    virtual void _updateProgressPercent() {}
    virtual void _matchOver() {}

    std::int32_t myRandomNumber = 0;  // 0 ... 10000
    bool isOtherRandomNumberReceived = false;
    GameState gameState = kWaitingForMatch;
    bool isHost = false;
    std::int32_t matchResult = 2;  // 2 until the other side reports game over
    std::int32_t otherScore = 0;
    bw::Label* lblOtherName = nullptr;  // not owned
    std::string otherName;
    bw::Node* waitingNode1 = nullptr;  // not owned
    bw::Node* waitingNode2 = nullptr;  // not owned
};
