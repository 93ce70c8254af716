#pragma once
// What the actors of a session report to the session controller. They keep
// no score themselves.

namespace engine {
class Transform;
}

namespace session {

class BigEnemyController;

class IGameEvents {
 public:
  virtual ~IGameEvents() = default;
  // A rocket met an ordinary or a red rocket; `trans` is where a coin may drop.
  virtual void OnRocketEnemyDestroyed(engine::Transform& trans, bool canInstentiateCoin, bool isRedEnemy) = 0;
  // True: the plane flew into a red enemy. False: a rocket destroyed it.
  virtual void OnRedEnemyDestroyed(bool isGameOver) = 0;
  // True: a rocket destroyed it. False: the plane flew into it.
  virtual void OnBigEnemyDestroyed(BigEnemyController& bigEnemyController, bool canInstentiateCoins) = 0;
  virtual void OnPlayerDestroyed(bool isShow) = 0;
  virtual void OnCoinReceived() = 0;
};

}  // namespace session
