/*
 * Wraps SQLite so that callers deal only in Windows error codes. Statement holds one prepared
 * statement and throws DbError when SQLite fails. Database::Open creates the file with its
 * permission bits and opens one connection that the process's threads share. It then installs a
 * busy handler and applies the schema unless the file's user_version already equals the schema's
 * fingerprint, retrying while another process holds the lock. Read and Write run each piece of
 * work in one transaction under the connection's mutex, turn DbError into an error code through
 * ErrorCodeOf, and run the queued after-commit actions once the commit has succeeded. One
 * process-wide busy limit bounds both the busy handler's waits and Open's retries.
 */
#include "platform/spooler/sqlite_db.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <set>
#include <new>
#include <thread>
#include <utility>

#include "base/last_error.h"

namespace marvo::sqlite {

namespace {

// A number that changes with the schema's statements (FNV-1a, kept positive), kept in the file's
// user_version once they are applied.
int64_t SchemaFingerprint(std::span<const char* const> schema) {
  // Each character is mixed in by xor then multiply, and a zero byte hashed after each statement
  // keeps {"ab","c"} and {"a","bc"} apart.
  uint32_t hash = 2166136261u;
  for (const char* statement : schema) {
    for (const char* c = statement; *c; ++c) hash = (hash ^ static_cast<uint8_t>(*c)) * 16777619u;
    hash = (hash ^ 0u) * 16777619u;
  }
  // Masking to 31 bits keeps the number positive and or-ing 1 keeps it nonzero, so it never equals
  // the 0 a newly created file holds as user_version, and a new file always gets the schema.
  return static_cast<int64_t>(hash & 0x7FFFFFFF) | 1;
}

}  // namespace

uint32_t ErrorCodeOf(int sqliteCode) {
  // Masking to the low byte folds extended codes into their primary code: SQLITE_IOERR_READ (266)
  // becomes SQLITE_IOERR (10) and so ERROR_WRITE_FAULT; codes not listed, such as SQLITE_ERROR,
  // answer ERROR_BADDB.
  switch (sqliteCode & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return ERROR_LOCK_VIOLATION;
    case SQLITE_NOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
      return ERROR_ACCESS_DENIED;
    case SQLITE_CANTOPEN:
      return ERROR_PATH_NOT_FOUND;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_SCHEMA:
      return ERROR_BADDB;
    case SQLITE_FULL:
      return ERROR_DISK_FULL;
    case SQLITE_IOERR:
      return ERROR_WRITE_FAULT;
    case SQLITE_TOOBIG:
    case SQLITE_CONSTRAINT:
    case SQLITE_RANGE:
    case SQLITE_MISMATCH:
      return ERROR_INVALID_PARAMETER;
    default:
      return ERROR_BADDB;
  }
}

Statement::Statement(sqlite3* db, std::string_view sql) : db_(db) {
  // Only the first statement in sql is compiled; when preparing fails the constructor throws, so
  // no Statement exists to finalize.
  const int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr);
  if (rc != SQLITE_OK) throw DbError{rc};
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

Statement& Statement::Bind(int index, int64_t number) {
  const int rc = sqlite3_bind_int64(stmt_, index, number);
  if (rc != SQLITE_OK) throw DbError{rc};
  return *this;
}

Statement& Statement::Bind(int index, std::string_view text) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes, so the view need not outlive the call.
  const int rc = sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  if (rc != SQLITE_OK) throw DbError{rc};
  return *this;
}

Statement& Statement::Bind(int index, std::span<const uint8_t> bytes) {
  // A zero-length blob, not NULL: empty values are values.
  const int rc = bytes.empty() ? sqlite3_bind_zeroblob(stmt_, index, 0)
                               : sqlite3_bind_blob64(stmt_, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT);
  if (rc != SQLITE_OK) throw DbError{rc};
  return *this;
}

bool Statement::Step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  // Any other result throws the connection's extended error code, which ErrorCodeOf reduces to its
  // primary code.
  throw DbError{sqlite3_extended_errcode(db_)};
}

void Statement::Run() {
  // Any rows are stepped through and dropped.
  while (Step()) {
  }
}

int64_t Statement::Int(int column) const { return sqlite3_column_int64(stmt_, column); }

std::string Statement::Text(int column) const {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
  // The length is asked after the text so that it measures the text as returned; taking it from
  // sqlite3_column_bytes keeps embedded zero bytes, and SQL NULL reads as an empty string.
  return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt_, column))) : std::string();
}

std::vector<uint8_t> Statement::Blob(int column) const {
  const auto* bytes = static_cast<const uint8_t*>(sqlite3_column_blob(stmt_, column));
  // SQL NULL and a zero-length blob both read as an empty vector.
  return bytes ? std::vector<uint8_t>(bytes, bytes + sqlite3_column_bytes(stmt_, column)) : std::vector<uint8_t>();
}

namespace {
// Shared by every Database and thread of the process, in milliseconds: 30000 until SetBusyLimit
// changes it.
std::atomic<std::chrono::milliseconds::rep> busyLimit{
    std::chrono::duration_cast<std::chrono::milliseconds>(Database::kBusyLimit).count()};

std::chrono::milliseconds BusyLimit() { return std::chrono::milliseconds(busyLimit.load()); }

// The error codes alone say "the registry is damaged" or "another process holds the file's lock"
// but not where: name the file once per process and problem, so that the person who reads it
// knows what to repair, move aside or wait for.
enum class Problem { kDamaged, kLocked };
void Report(const std::filesystem::path& file, Problem problem) {
  static std::mutex mutex;
  static std::set<std::pair<std::filesystem::path, Problem>> reported;
  std::lock_guard lock(mutex);
  // insert answers false for a pair already seen, so each file prints each problem at most once
  // per process.
  if (!reported.insert({file, problem}).second) return;
  if (problem == Problem::kDamaged) {
    std::cerr << "marvo: the database " << file.string()
              << " is damaged (SQLite cannot read it); move it aside to start with an empty one\n";
  } else {
    std::cerr << "marvo: the printer settings store " << file.string()
              << " is locked by another program, which kept it for longer than "
              << std::chrono::duration_cast<std::chrono::seconds>(BusyLimit()).count()
              << " s; nothing was changed: try again when that program has finished\n";
  }
}
}  // namespace

void Database::SetBusyLimit(std::chrono::milliseconds limit) { busyLimit = limit.count(); }

std::shared_ptr<Database> Database::Open(const std::filesystem::path& file, std::span<const char* const> schema,
                                         unsigned mode, uint32_t& error) {
  // Create the file first so that it gets its permission bits (SQLite gives its journal files the
  // same bits); O_EXCL keeps an existing file untouched.
  const int fd = ::open(file.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, mode);
  // open fails on an existing file because of O_EXCL, and any failure here is ignored;
  // sqlite3_open_v2 reports the failures that matter.
  if (fd >= 0) ::close(fd);

  sqlite3* handle = nullptr;
  // SQLITE_OPEN_FULLMUTEX serializes calls on the connection, which the process's threads share.
  const int rc = sqlite3_open_v2(file.c_str(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE |
                                 SQLITE_OPEN_FULLMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    error = ErrorCodeOf(rc);
    // SQLite can hand back a handle even when opening fails, and that handle must still be closed.
    sqlite3_close(handle);
    return nullptr;
  }
  std::shared_ptr<Database> db(new (std::nothrow) Database(handle, file));
  if (!db) {
    sqlite3_close(handle);
    error = ERROR_NOT_ENOUGH_MEMORY;
    return nullptr;
  }
  // The raw pointer given to OnBusy stays valid because the handle is closed in the destructor.
  sqlite3_busy_handler(handle, &Database::OnBusy, db.get());
  // Switching to WAL and applying the schema need the file to themselves for a moment. When several
  // processes open a new hive at once, SQLite can refuse that with SQLITE_BUSY straight away rather
  // than through the busy handler, so the set-up is tried again for a while before giving up.
  const int64_t fingerprint = SchemaFingerprint(schema);
  const auto deadline = std::chrono::steady_clock::now() + BusyLimit();
  for (;;) {
    uint32_t failure = ERROR_SUCCESS;
    try {
      // foreign_keys belongs to the connection, not the file, so it is set on every open.
      db->Exec("PRAGMA foreign_keys = ON");
      // A read-only file (another user's machine hive) still reads; WAL mode is then left as is.
      if (!sqlite3_db_readonly(handle, "main") && db->UserVersion() != fingerprint) {
        // A file whose user_version already equals the fingerprint skips this block and opens
        // without taking the write lock.
        db->Exec("PRAGMA journal_mode = WAL");
        db->Exec("PRAGMA synchronous = NORMAL");
        // The schema and the new user_version commit together, so a failed statement marks nothing
        // and the next open tries them all again. On a file with another fingerprint every
        // statement runs again, and one that fails on existing objects makes Open fail with
        // ERROR_BADDB.
        failure = db->Write([&](Database& self) {
          for (const char* statement : schema) self.Exec(statement);
          self.Exec(("PRAGMA user_version = " + std::to_string(fingerprint)).c_str());
          return ERROR_SUCCESS;
        });
      }
    } catch (const DbError& e) {
      failure = ErrorCodeOf(e.code);
    }
    if (failure == ERROR_SUCCESS) break;
    // Only lock conflicts are retried, every 10 ms until the deadline; any other failure ends Open
    // at once.
    if (failure != ERROR_LOCK_VIOLATION || std::chrono::steady_clock::now() >= deadline) {
      if (failure == ERROR_BADDB) Report(file, Problem::kDamaged);
      if (failure == ERROR_LOCK_VIOLATION) Report(file, Problem::kLocked);
      error = failure;
      return nullptr;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  error = ERROR_SUCCESS;
  return db;
}

int64_t Database::UserVersion() {
  Statement version(db_, "PRAGMA user_version");
  return version.Step() ? version.Int(0) : 0;
}

int Database::OnBusy(void* self, int count) {
  auto& db = *static_cast<Database*>(self);
  const auto now = std::chrono::steady_clock::now();
  // SQLite passes count 0 on the first call for a new conflict, which starts the clock for this
  // wait.
  if (count == 0) db.busySince_ = now;
  const auto waited = now - db.busySince_;
  if (waited >= BusyLimit()) {
    Report(db.file_, Problem::kLocked);
    // Returning 0 makes SQLite give up with SQLITE_BUSY, which ErrorCodeOf turns into
    // ERROR_LOCK_VIOLATION.
    return 0;
  }
  constexpr auto kSayAfter = std::chrono::seconds(1);
  constexpr auto kStep = std::chrono::milliseconds(20);
  // Calls come at least 20 ms apart, so at most one call per wait falls in the 20 ms before the
  // one-second mark: with 985 ms waited, 985 < 1000 and 1005 >= 1000, so that call prints.
  if (waited < kSayAfter && waited + kStep >= kSayAfter) {
    std::fprintf(stderr, "%s: waiting for another process that is changing %s (at most %lld s)\n",
                 program_invocation_short_name, db.file_.c_str(),
                 static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(BusyLimit()).count()));
  }
  std::this_thread::sleep_for(kStep);
  return 1;
}

Database::~Database() { sqlite3_close(db_); }

void Database::Exec(const char* sql) {
  const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) throw DbError{sqlite3_extended_errcode(db_)};
}

uint32_t Database::Read(const Work& work) { return Transact("BEGIN", work, false); }

// BEGIN IMMEDIATE takes the write lock at the start, so a lock wait happens before work runs
// rather than partway through it.
uint32_t Database::Write(const Work& work) { return Transact("BEGIN IMMEDIATE", work, true); }

uint32_t Database::Transact(const char* begin, const Work& work, bool write) {
  // The lock is held through work, the commit and the after-commit actions; neither work nor an
  // action may call Read or Write on this Database, because std::mutex is not recursive.
  std::lock_guard lock(mutex_);
  // Clearing first keeps actions queued outside this transaction from running after its commit.
  afterCommit_.clear();
  try {
    Exec(begin);
  } catch (const DbError& e) {
    return ErrorCodeOf(e.code);
  }
  uint32_t result;
  try {
    result = work(*this);
    // A read commits whatever work returns because it has nothing to undo; a write commits only on
    // ERROR_SUCCESS.
    if (result == ERROR_SUCCESS || !write) {
      Exec("COMMIT");
      // Actions run only after COMMIT returned without throwing, and are moved out first; a failed
      // COMMIT lands in the catch below and its actions are dropped.
      for (const auto& action : std::exchange(afterCommit_, {})) action();
      return result;
    }
  } catch (const DbError& e) {
    result = ErrorCodeOf(e.code);
  } catch (const std::bad_alloc&) {
    result = ERROR_NOT_ENOUGH_MEMORY;
  }
  // ROLLBACK goes through sqlite3_exec directly, so its own failure throws nothing and the first
  // error is the one returned.
  sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  afterCommit_.clear();
  return result;
}

}  // namespace marvo::sqlite
