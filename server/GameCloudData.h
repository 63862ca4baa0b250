#pragma once
// The game's cloud-save blob: the server's databases and the game's preference part
// (GamePlayerPrefsHelper::CloudData), both with the database key pair of the cipher settings.
//
//   const std::string blob = makeGameCloudDataParser(*GameServer::getInstance()).getData();
//   if (makeGameCloudDataParser(*server).setData(blob)) reloadTheScene();

#include "server/framework/CloudDataParser.h"

#include "foundation/Crypto.h"

// The blob parser over `server`, the preference part and `crypto`.
KorvaneHelper::CloudDataParser makeGameCloudDataParser(KorvaneHelper::LocalServer& server, const KorvaneHelper::Crypto& crypto);
// The same with the database key pair of AESSettings.
KorvaneHelper::CloudDataParser makeGameCloudDataParser(KorvaneHelper::LocalServer& server);
