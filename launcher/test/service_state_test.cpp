/*
 * Exercises the service logic as plain functions and a state machine, so no service manager is
 * needed. A machine is set up with a stop time in seconds, then fed one event at a time; each step
 * returns what the caller must do, while m.status holds what would be reported. The order of
 * events matters, since the same event can be acted on in one state and ignored in another.
 * Further tests tie event numbers to their ids, look those ids up in the compiled message table,
 * and check the restart plan after a failure.
 */
#include "service_state.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct CommandCase {
  int has_name, service_only;
  const char* first;  // null: no argument
  int expected;
};

// The whole argument must match, in any letter case: "-instal" and "-installx" choose nothing. A
// service-only launcher refuses only when there is no argument at all; "--gui" gets past it.
// Without a service name even "-install" is an ordinary argument.
TEST(ServiceCommand, FirstArgumentChoosesTheActionOnlyForAService) {
  const CommandCase cases[] = {
      {1, 0, "-install", SERVICE_CMD_INSTALL},
      {1, 0, "-INSTALL", SERVICE_CMD_INSTALL},
      {1, 0, "-uninstall", SERVICE_CMD_UNINSTALL},
      {1, 0, "-StartLauncherInServiceMode", SERVICE_CMD_RUN},
      {1, 0, "x", SERVICE_CMD_NONE},
      {1, 0, "-installx", SERVICE_CMD_NONE},
      {1, 0, "-instal", SERVICE_CMD_NONE},
      {1, 0, "", SERVICE_CMD_NONE},
      {1, 0, nullptr, SERVICE_CMD_NONE},
      {1, 1, nullptr, SERVICE_CMD_REFUSE},
      {1, 1, "--gui", SERVICE_CMD_NONE},
      {1, 1, "-install", SERVICE_CMD_INSTALL},
      {0, 1, nullptr, SERVICE_CMD_NONE},
      {0, 0, "-install", SERVICE_CMD_NONE},
  };
  for (const CommandCase& c : cases) {
    EXPECT_EQ(service_command(c.has_name, c.service_only, c.first, "-install", "-uninstall",
                              "-startlauncherinservicemode"),
              c.expected)
        << (c.first ? c.first : "(none)") << " name " << c.has_name;
  }
  EXPECT_EQ(service_command(1, 0, "", "", "", ""), SERVICE_CMD_NONE)
      << "an empty argument text matches nothing, not even an empty argument";
}

// The whole life the service manager sees: every report, its checkpoint and hint.
TEST(ServiceMachine, StartRunStopReportsEachStateWithCheckpointsAndHints) {
  service_machine_t m;
  service_machine_init(&m, 7);
  EXPECT_EQ(m.status.state, SVC_STOPPED);

  service_step_t s = service_machine_step(&m, SVC_ON_START, 0);
  EXPECT_TRUE(s.report);
  EXPECT_EQ(m.status.state, SVC_START_PENDING);
  EXPECT_EQ(m.status.checkpoint, 1u);
  EXPECT_EQ(m.status.wait_hint_ms, static_cast<unsigned long>(SVC_START_HINT_MS));
  EXPECT_FALSE(m.status.accepts_stop);
  // Progress during a pending state shows up as a higher checkpoint, here from 1 to 2, with the
  // state itself unchanged.
  s = service_machine_step(&m, SVC_ON_PROGRESS, 0);
  EXPECT_TRUE(s.report);
  EXPECT_EQ(m.status.checkpoint, 2u);

  // Main being reached ends the pending phase, so checkpoint and hint fall back to 0 and stop
  // requests are accepted from here on.
  s = service_machine_step(&m, SVC_ON_MAIN, 0);
  EXPECT_TRUE(s.report);
  EXPECT_EQ(s.event, 17);
  EXPECT_EQ(m.status.state, SVC_RUNNING);
  EXPECT_EQ(m.status.checkpoint, 0u);
  EXPECT_EQ(m.status.wait_hint_ms, 0u);
  EXPECT_TRUE(m.status.accepts_stop);
  EXPECT_FALSE(service_machine_step(&m, SVC_ON_PROGRESS, 0).report)
      << "a running service has no checkpoint";

  s = service_machine_step(&m, SVC_ON_STOP_REQUEST, 0);
  EXPECT_TRUE(s.report);
  EXPECT_TRUE(s.stop_now);
  EXPECT_EQ(m.status.state, SVC_STOP_PENDING);
  EXPECT_EQ(m.status.checkpoint, 1u);
  // The 7 seconds given to service_machine_init, in milliseconds.
  EXPECT_EQ(m.status.wait_hint_ms, 7000u);
  EXPECT_FALSE(m.status.accepts_stop);
  s = service_machine_step(&m, SVC_ON_STOP_REQUEST, 0);
  EXPECT_FALSE(s.stop_now) << "a second request does not stop the application twice";

  s = service_machine_step(&m, SVC_ON_ENDED, 0);
  EXPECT_TRUE(s.report);
  EXPECT_EQ(s.event, 18);
  EXPECT_EQ(m.status.state, SVC_STOPPED);
  EXPECT_EQ(m.status.exit_code, static_cast<unsigned long>(SVC_EXIT_NONE));
  EXPECT_FALSE(s.terminate);
  EXPECT_FALSE(service_machine_step(&m, SVC_ON_STOP_TIMEOUT, 0).report)
      << "a stopped service cannot time out";
  EXPECT_FALSE(service_machine_step(&m, SVC_ON_ENDED, 0).report) << "it ends once";
}

struct EndCase {
  const char* name;
  bool run, stop;
  int code;
  int event;
  unsigned long exit_code, service_exit_code;
};

// Whether main was reached picks event 18 or 19. A requested stop hides the exit code, so 143 is
// reported as no error, whereas an unrequested 3 is passed on in service_exit_code with
// SVC_EXIT_SPECIFIC marking it as the application's own.
TEST(ServiceMachine, HowTheApplicationEndedDecidesTheEventAndTheExitCode) {
  const EndCase cases[] = {
      {"stopped on request with code 0", true, true, 0, 18, SVC_EXIT_NONE, 0},
      {"stopped on request, exit code 143", true, true, 143, 18, SVC_EXIT_NONE, 0},
      {"main returned and the threads ended", true, false, 0, 18, SVC_EXIT_NONE, 0},
      {"System.exit(3) by the application", true, false, 3, 18, SVC_EXIT_SPECIFIC, 3},
      {"no Java found before main", false, false, 204, 19, SVC_EXIT_SPECIFIC, 204},
  };
  for (const EndCase& c : cases) {
    service_machine_t m;
    service_machine_init(&m, 0);
    service_machine_step(&m, SVC_ON_START, 0);
    // The steps follow the order of a real run: main first, then the stop request, then the end. A
    // case with run false goes from the pending start straight to its end.
    if (c.run) service_machine_step(&m, SVC_ON_MAIN, 0);
    if (c.stop) service_machine_step(&m, SVC_ON_STOP_REQUEST, 0);
    service_step_t s = service_machine_step(&m, SVC_ON_ENDED, c.code);
    EXPECT_EQ(s.event, c.event) << c.name;
    EXPECT_EQ(m.status.state, SVC_STOPPED) << c.name;
    EXPECT_EQ(m.status.exit_code, c.exit_code) << c.name;
    EXPECT_EQ(m.status.service_exit_code, c.service_exit_code) << c.name;
  }
}

TEST(ServiceMachine, StopThatTimesOutReportsStoppedWritesEvent20AndEndsTheProcess) {
  service_machine_t m;
  service_machine_init(&m, 0);
  // A stop time of 0 selects the default, as a negative one does.
  EXPECT_EQ(m.stop_hint_ms, SVC_STOP_HINT_DEFAULT_S * 1000ul);
  service_machine_step(&m, SVC_ON_START, 0);
  EXPECT_FALSE(service_machine_step(&m, SVC_ON_STOP_TIMEOUT, 0).report) << "no stop pending yet";
  service_machine_step(&m, SVC_ON_MAIN, 0);
  service_machine_step(&m, SVC_ON_STOP_REQUEST, 0);
  service_step_t s = service_machine_step(&m, SVC_ON_STOP_TIMEOUT, 0);
  EXPECT_TRUE(s.report);
  EXPECT_EQ(s.event, 20);
  EXPECT_TRUE(s.terminate);
  EXPECT_EQ(m.status.state, SVC_STOPPED);
  EXPECT_EQ(m.status.exit_code, static_cast<unsigned long>(SVC_EXIT_SPECIFIC));
  // The timeout has already moved the machine to stopped, so an end arriving afterwards must not
  // produce a second report or event.
  EXPECT_FALSE(service_machine_step(&m, SVC_ON_ENDED, 0).report)
      << "the late end of the application changes nothing";
}

TEST(ServiceMachine, StopDuringTheStartIsActedOnOnceMainRuns) {
  service_machine_t m;
  service_machine_init(&m, 5);
  service_machine_step(&m, SVC_ON_START, 0);
  service_step_t s = service_machine_step(&m, SVC_ON_STOP_REQUEST, 0);
  EXPECT_TRUE(s.report);
  EXPECT_FALSE(s.stop_now) << "there is no virtual machine to stop yet";
  EXPECT_EQ(m.status.state, SVC_STOP_PENDING);
  // The stop request was remembered, so reaching main hands out stop_now instead of moving to
  // running.
  s = service_machine_step(&m, SVC_ON_MAIN, 0);
  EXPECT_TRUE(s.stop_now);
  EXPECT_EQ(s.event, 0) << "it never reported running";
  EXPECT_EQ(m.status.state, SVC_STOP_PENDING);
  EXPECT_EQ(m.status.checkpoint, 2u);
  EXPECT_EQ(service_machine_step(&m, SVC_ON_ENDED, 0).event, 18);
}

TEST(ServiceMachine, StopTimeIsBoundedAndStartOnlyFromStopped) {
  service_machine_t m;
  service_machine_init(&m, 1000000);
  EXPECT_EQ(m.stop_hint_ms, SVC_STOP_HINT_MAX_S * 1000ul);
  service_machine_init(&m, -4);
  EXPECT_EQ(m.stop_hint_ms, SVC_STOP_HINT_DEFAULT_S * 1000ul);
  service_machine_step(&m, SVC_ON_START, 0);
  // A second start is ignored while the first is pending; the checkpoint staying at 1 shows that
  // it did not count as progress either.
  EXPECT_FALSE(service_machine_step(&m, SVC_ON_START, 0).report);
  EXPECT_EQ(m.status.checkpoint, 1u);
}

TEST(ServiceEvents, EachMessageHasItsTypeAndTableId) {
  EXPECT_EQ(service_event_type(17), SVC_EVENT_INFORMATION);
  EXPECT_EQ(service_event_type(18), SVC_EVENT_INFORMATION);
  EXPECT_EQ(service_event_type(19), SVC_EVENT_ERROR);
  EXPECT_EQ(service_event_type(20), SVC_EVENT_WARNING);
  // The top two bits hold the severity: 01 information, 10 warning, 11 error. The low part is not
  // derived from the event number by a fixed offset: 19 has 3 but 20 has 2.
  EXPECT_EQ(service_event_id(17), 0x40000001ul);
  EXPECT_EQ(service_event_id(19), 0xC0000003ul);
  EXPECT_EQ(service_event_id(20), 0x80000002ul);
}

// Reads four bytes, lowest first: 01 00 00 40 gives 0x40000001. The cast keeps bytes above 0x7F
// from being sign-extended, and at() throws on a truncated table instead of reading past its end.
uint32_t Le32(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes.at(at + i));
  return value;
}

// The text of `id` in a compiled message table (MESSAGE_RESOURCE_DATA: blocks of ids, each
// pointing at entries of a length, flags and the text), or "(none)" when it has no entry.
std::string TableText(const std::string& table, uint32_t id) {
  uint32_t blocks = Le32(table, 0);
  for (uint32_t b = 0; b < blocks; ++b) {
    // The block count takes 4 bytes and each block 12: lowest id, highest id, offset of the first
    // entry. Block 1 therefore starts at byte 16.
    uint32_t low = Le32(table, 4 + 12 * b), high = Le32(table, 8 + 12 * b);
    size_t at = Le32(table, 12 + 12 * b);
    if (id < low || id > high) continue;
    // Entries vary in size and have no index, so reaching an id means stepping over those before
    // it. The length in the low 16 bits covers the whole entry, its 4-byte header included.
    for (uint32_t skip = low; skip < id; ++skip) at += Le32(table, at) & 0xFFFF;
    uint16_t length = static_cast<uint16_t>(Le32(table, at) & 0xFFFF);
    bool unicode = (Le32(table, at) >> 16 & 1) != 0;
    std::string text;
    // For a Unicode entry only the low byte of each two-byte unit is kept, which is enough to
    // compare ASCII text. Null padding ends the text before the entry's length does.
    for (size_t i = at + 4; i < at + length; i += unicode ? 2 : 1) {
      if (table.at(i) == 0) break;
      text += table.at(i);
    }
    return text;
  }
  return "(none)";
}

// Each event's id names an entry of the installation's message table that shows the whole
// message, so the event viewer reads the text the launcher wrote.
TEST(ServiceEvents, TheMessageTableCarriesEachEventIdAsItsWholeText) {
  std::ifstream file(OSTREL_MESSAGE_TABLE, std::ios::binary);
  ASSERT_TRUE(file) << OSTREL_MESSAGE_TABLE;
  // The extra parentheses around the first argument keep this from being parsed as a function
  // declaration.
  std::string table((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  for (int message : {17, 18, 19, 20}) {
    std::string text = TableText(table, static_cast<uint32_t>(service_event_id(message)));
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    // The event viewer puts the first string logged with the event in place of %1, so the entry
    // adds no words of its own.
    EXPECT_EQ(text, "%1") << message;
  }
  // An id with no entry must be told apart from one with an empty text.
  EXPECT_EQ(TableText(table, 0x40000004u), "(none)");
}

struct RecoveryCase {
  long delay, restarts, reset;
  unsigned long reset_expected;
  std::vector<std::pair<int, unsigned long>> actions;
};

// A delay or reset time of 0 or less falls back to 10 seconds or one day (86400 seconds). Windows
// repeats the last action once the list runs out, so a count of 0 needs a single restart to go on
// without limit, while a count of 2 needs a closing SVC_ACTION_NONE to end it. A negative count
// gives no actions.
TEST(ServiceRecovery, RestartsAfterTheDelayUpToTheCount) {
  const RecoveryCase cases[] = {
      {0, 0, 0, 86400, {{SVC_ACTION_RESTART, 10000}}},
      {30, 0, 3600, 3600, {{SVC_ACTION_RESTART, 30000}}},
      {5,
       2,
       0,
       86400,
       {{SVC_ACTION_RESTART, 5000}, {SVC_ACTION_RESTART, 5000}, {SVC_ACTION_NONE, 0}}},
      {-3, 1, -1, 86400, {{SVC_ACTION_RESTART, 10000}, {SVC_ACTION_NONE, 0}}},
      {10, -1, 0, 86400, {}},
  };
  for (const RecoveryCase& c : cases) {
    service_recovery_t r;
    service_recovery(c.delay, c.restarts, c.reset, &r);
    EXPECT_EQ(r.reset_seconds, c.reset_expected);
    std::vector<std::pair<int, unsigned long>> actions;
    for (int i = 0; i < r.count; ++i)
      actions.emplace_back(r.actions[i].type, r.actions[i].delay_ms);
    EXPECT_EQ(actions, c.actions) << "delay " << c.delay << " restarts " << c.restarts;
  }
  service_recovery_t many;
  service_recovery(1, 100000, 0, &many);
  // The count is capped at SVC_MAX_RESTARTS, and the closing SVC_ACTION_NONE takes one more slot.
  EXPECT_EQ(many.count, SVC_MAX_RESTARTS + 1);
  EXPECT_EQ(many.actions[SVC_MAX_RESTARTS].type, SVC_ACTION_NONE);
}

}  // namespace
