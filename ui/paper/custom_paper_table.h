#pragma once
// The custom papers the settings pages work on while a sheet is open: 20 slots, each free or
// holding a paper, and the order in which the listed slots appear in the lists. A paper saved in
// the custom paper dialog takes a free slot at once but joins the order only when the dialog
// closes and the table is linked again in the order of the dialog's list.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/custom_paper_store.h"
#include "ui/page_papers.h"

namespace marvo::ui {

struct CustomPaper {
  std::u16string name;  // at most 31 characters
  uint32_t width = 0;   // 0.001 mm
  uint32_t length = 0;  // 0.001 mm
  uint16_t code = 0;

  bool operator==(const CustomPaper&) const = default;
};

CustomPaperExchange ToExchange(const CustomPaper& paper);
CustomPaper FromExchange(const CustomPaperExchange& paper);

class CustomPaperTable {
 public:
  // Replaces the table by the first 20 of `papers`, listed in their order.
  void Load(std::span<const CustomPaper> papers);
  // The listed slots, in list order.
  std::vector<int> Listed() const;
  const CustomPaper& At(int slot) const { return slots_.at(static_cast<size_t>(slot)).paper; }
  CustomPaper& At(int slot) { return slots_.at(static_cast<size_t>(slot)).paper; }
  // The listed slot of the paper with this code.
  std::optional<int> FindCode(int code) const;

  // Keeps a new paper in the first free slot, not yet listed; nothing when no slot is free.
  std::optional<int> AddUnlinked(CustomPaper paper);
  void Free(int slot);
  // Lists exactly these slots, in this order; every other slot becomes free.
  void Relink(std::span<const int> order);

 private:
  static constexpr int kEnd = -1;       // the last listed slot's next
  static constexpr int kFree = -2;      // a slot that holds no paper
  static constexpr int kUnlinked = -3;  // a slot that holds a paper not yet listed

  struct Slot {
    CustomPaper paper;
    int next = kFree;
  };
  std::array<Slot, kMaxCustomPapers> slots_{};
  int head_ = kEnd;
};

}  // namespace marvo::ui
