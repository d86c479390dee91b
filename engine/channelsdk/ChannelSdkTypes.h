#pragma once
// Records exchanged with the channel login SDK.

#include <string>

namespace engine::channelsdk {

// The account the channel logged in. The token is a credential: it goes to
// the game server, never to a log.
struct ChannelUser {
  std::string uid;
  std::string userName;
  std::string token;
};

// A role as the channel's reports take it.
struct GameRoleInfo {
  std::string serverName;
  std::string serverId;
  std::string roleName;
  std::string roleId;
  std::string balance;
  std::string vipLevel;
  std::string roleLevel;
  std::string partyName;
  std::string roleCreateTime;
  std::string gender;
  std::string power;
  std::string partyId;
  std::string professionId;
  std::string profession;
  std::string partyRoleId;
  std::string partyRoleName;
  std::string friendList;
};

enum class RoleReport { Created, EnterGame, Updated };

}  // namespace engine::channelsdk
