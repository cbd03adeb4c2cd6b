#pragma once
// A small RAII layer over SQLite for the registry and the spooler: one connection per database
// file and process, shared by the process's threads, and every piece of work one transaction.
// Failures inside a transaction throw DbError; Read/Write catch it and answer the Windows error
// code that fits, so callers deal in error codes only.
#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace marvo::sqlite {

struct DbError {
  int code;  // the SQLite result code
};

// The Windows error code that tells a caller what went wrong with the database.
uint32_t ErrorCodeOf(int sqliteCode);

class Statement {
 public:
  Statement(sqlite3* db, std::string_view sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // Parameters count from 1.
  Statement& Bind(int index, int64_t number);
  Statement& Bind(int index, std::string_view text);
  Statement& Bind(int index, std::span<const uint8_t> bytes);
  // Runs the statement to its next row: true when a row is there, false when done.
  bool Step();
  // Runs a statement that returns no rows.
  void Run();

  int64_t Int(int column) const;
  std::string Text(int column) const;
  std::vector<uint8_t> Blob(int column) const;

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

class Database {
 public:
  // Opens (creating when missing) the database file, in WAL mode, and applies the schema statements
  // unless the file already has them (so that opening a database to read it never waits for the
  // write lock). mode is the file's permission bits when it is created. Returns null and sets error
  // when the file cannot be opened.
  //
  // A wait for another process's transaction says on stderr, after a second, what it waits for, and
  // gives up after kBusyLimit with ERROR_LOCK_VIOLATION, naming the file on stderr.
  static constexpr std::chrono::seconds kBusyLimit{30};
  // Changes that bound for every database of the process (tests wait less).
  static void SetBusyLimit(std::chrono::milliseconds limit);
  static std::shared_ptr<Database> Open(const std::filesystem::path& file, std::span<const char* const> schema,
                                        unsigned mode, uint32_t& error);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  using Work = std::function<uint32_t(Database&)>;
  // Runs work in a read transaction / a write transaction. A write commits only when work returns
  // ERROR_SUCCESS and rolls back otherwise, so a failed operation leaves nothing half done.
  uint32_t Read(const Work& work);
  uint32_t Write(const Work& work);

  // Runs `action` once the current write transaction has committed, and never when it rolls back
  // or its commit fails: for what cannot be undone, such as deleting a file the rows name.
  void AfterCommit(std::function<void()> action) { afterCommit_.push_back(std::move(action)); }

  Statement Prepare(std::string_view sql) { return Statement(db_, sql); }
  void Exec(const char* sql);
  int64_t LastInsertId() const { return sqlite3_last_insert_rowid(db_); }
  int Changes() const { return sqlite3_changes(db_); }
  // The number the file keeps in its header for its user (PRAGMA user_version).
  int64_t UserVersion();

 private:
  Database(sqlite3* db, std::filesystem::path file) : db_(db), file_(std::move(file)) {}
  uint32_t Transact(const char* begin, const Work& work, bool write);
  static int OnBusy(void* self, int count);

  sqlite3* db_;
  std::filesystem::path file_;
  std::chrono::steady_clock::time_point busySince_;  // the start of the current wait
  std::mutex mutex_;  // one transaction at a time on this connection
  std::vector<std::function<void()>> afterCommit_;
};

}  // namespace marvo::sqlite
