/*
 * Runs named pipes over Unix sockets: a pipe name with its session suffix maps to a socket file
 * under the runtime folder, a server and a client thread trade bytes and see the far end close, a
 * stale socket file is replaced, and an access rule decides which peers are served. The fixture
 * tests get their own runtime folder through MARVO_RUNTIME_DIR. The peer-access cases call
 * PeerAllowed directly, with no sockets. Each failing call is checked through GetLastError.
 */
#include "platform/ipc/pipe.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <thread>

#include "base/last_error.h"
#include "ipc_root.h"
#include "platform/ipc/peer_access.h"
#include "platform/ipc/session.h"

namespace marvo::platform {
namespace {
using namespace std::chrono_literals;

const std::u16string kName = u"\\\\.\\pipe\\Test_7";

class PipeTest : public test::IpcTest {};

TEST_F(PipeTest, NamesJoinTheSessionAndMapToASocketInTheRuntimeFolder) {
  // ActiveSession takes its id from MARVO_SESSION_ID, and the variable is cleared at once so it
  // does not reach the calls below.
  setenv("MARVO_SESSION_ID", "12", 1);
  EXPECT_EQ(ActiveSession().id, 12);
  unsetenv("MARVO_SESSION_ID");
  EXPECT_EQ(SessionPipeName(u"\\\\.\\pipe\\Quorratel", 12), u"\\\\.\\pipe\\Quorratel_12");
  EXPECT_EQ(PipeSocketPath(kName), root_.Path() / "run/pipes/Test_7");
  // Refused: a name without the pipe prefix, an empty name, a dot-dot name, and names holding a
  // slash or a backslash.
  for (const std::u16string bad : {u"Quorratel_1", u"\\\\.\\pipe\\", u"\\\\.\\pipe\\..", u"\\\\.\\pipe\\a/b",
                                   u"\\\\.\\pipe\\a\\b"}) {
    EXPECT_EQ(PipeSocketPath(bad), std::nullopt);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  }
}

TEST_F(PipeTest, ClientAndServerExchangeBytesUntilOneCloses) {
  // With no server yet, the connect gives up once its 100 ms wait has passed and reports
  // file-not-found.
  EXPECT_FALSE(ConnectPipe(kName, 100ms));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

  std::string why;
  auto server = PipeServer::Create(kName, DefaultPeerAccess(), &why);
  ASSERT_TRUE(server) << why;
  // The client runs on its own thread because Accept waits for it to connect. A failing ASSERT in
  // the lambda ends only the lambda.
  std::thread client([] {
    auto connection = ConnectPipe(kName, 1000ms);
    ASSERT_TRUE(connection);
    const std::array<uint8_t, 3> hello{1, 2, 3};
    ASSERT_TRUE(connection->Write(hello));
    std::array<uint8_t, 2> answer{};
    ASSERT_TRUE(connection->Read(answer));
    EXPECT_EQ(answer, (std::array<uint8_t, 2>{9, 8}));
  });
  auto connection = server->Accept();
  ASSERT_TRUE(connection);
  // Peer gives the connecting process's credentials, and since both ends are this process the uid
  // is our own.
  EXPECT_EQ(connection->Peer().uid, geteuid());
  std::array<uint8_t, 3> got{};
  ASSERT_TRUE(connection->Read(got));
  EXPECT_EQ(got, (std::array<uint8_t, 3>{1, 2, 3}));
  ASSERT_TRUE(connection->Write(std::array<uint8_t, 2>{9, 8}));
  client.join();
  EXPECT_FALSE(connection->Read(got));  // the client has gone
  EXPECT_EQ(GetLastError(), ERROR_BROKEN_PIPE);
  // A write to the closed end fails with ERROR_NO_DATA, unlike the read's broken-pipe code.
  EXPECT_FALSE(connection->Write(got));
  EXPECT_EQ(GetLastError(), ERROR_NO_DATA);

  EXPECT_FALSE(PipeServer::Create(kName, DefaultPeerAccess(), &why));  // one live server per name
  EXPECT_EQ(GetLastError(), ERROR_PIPE_BUSY);
}

TEST_F(PipeTest, ASocketLeftByAServerThatEndedIsReplaced) {
  const auto path = *PipeSocketPath(kName);
  std::filesystem::create_directories(path.parent_path());
  // The pipes folder is made by hand here because no server has made it yet. Its mode is set
  // before the stale socket is bound inside it.
  std::filesystem::permissions(path.parent_path(), std::filesystem::perms::owner_all |
                                                       std::filesystem::perms::group_exec |
                                                       std::filesystem::perms::others_exec);
  {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path.c_str());
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    close(fd);  // the socket file stays, nobody listens
  }
  // A socket file that nobody listens on is reported like a missing one.
  EXPECT_FALSE(ConnectPipe(kName, 100ms));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  std::string why;
  // Create takes over the leftover socket file rather than failing with ERROR_PIPE_BUSY.
  EXPECT_TRUE(PipeServer::Create(kName, DefaultPeerAccess(), &why)) << why;
}

TEST(PeerAccessTest, RootTheOwnerAndPrintAdminsAreServed) {
  // The session owner is uid 1000 and the print admin group is gid 120.
  const PeerAccess access{1000, 120};
  struct Case {
    uid_t uid;
    gid_t gid;
    std::vector<gid_t> groups;
    bool allowed;
  } cases[] = {
      {0, 0, {}, true},                  // root
      {1000, 1000, {}, true},            // the session's user
      {1001, 120, {}, true},             // primary group print admins
      {1001, 1001, {27, 120}, true},     // supplementary group print admins
      {1001, 1001, {27}, false},         // anyone else
      {65534, 65534, {}, false},
  };
  // Only uid, gid and groups vary between cases; the first field, 1, is the same for all.
  for (const auto& c : cases)
    EXPECT_EQ(PeerAllowed({1, c.uid, c.gid, c.groups}, access), c.allowed) << c.uid;
  // With no admin group known, being in gid 120 grants nothing.
  EXPECT_FALSE(PeerAllowed({1, 1001, 120, {120}}, PeerAccess{1000, std::nullopt}));  // no such group here
}

TEST(PeerAccessTest, TheAdminGroupComesFromTheEnvironment) {
  // The variable holds a group name that is looked up, so "root" gives gid 0 and an unknown name
  // gives no group.
  setenv("MARVO_PRINT_ADMIN_GROUP", "root", 1);
  EXPECT_EQ(DefaultPeerAccess().printAdminGroup, gid_t{0});
  setenv("MARVO_PRINT_ADMIN_GROUP", "no-such-group-here", 1);
  EXPECT_EQ(DefaultPeerAccess().printAdminGroup, std::nullopt);
  unsetenv("MARVO_PRINT_ADMIN_GROUP");
}

}  // namespace
}  // namespace marvo::platform
