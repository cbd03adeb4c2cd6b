/*
 * Converts custom papers to and from the store's exchange form, and keeps the table's listed slots
 * as a singly linked list that starts at head_ and runs through each slot's next field. Load and
 * Relink rebuild that list from an order of slot indices, and Listed walks it. AddUnlinked parks a
 * paper in a free slot marked kUnlinked. The paper stays there until the next Relink lists the
 * slot or frees it.
 */
#include "ui/paper/custom_paper_table.h"

#include <algorithm>

namespace marvo::ui {

CustomPaperExchange ToExchange(const CustomPaper& paper) {
  CustomPaperExchange out{};
  out.name.Set(paper.name);
  out.width = paper.width;
  out.length = paper.length;
  out.code = paper.code;
  return out;
}

CustomPaper FromExchange(const CustomPaperExchange& paper) {
  // The name keeps at most kPaperNameChars - 1 characters of the exchange text.
  return {paper.name.Text().substr(0, kPaperNameChars - 1), paper.width, paper.length, paper.code};
}

void CustomPaperTable::Load(std::span<const CustomPaper> papers) {
  // Every slot is reset to free first. Papers beyond the slot count are dropped.
  slots_ = {};
  std::vector<int> order;
  for (size_t i = 0; i < std::min(papers.size(), slots_.size()); ++i) {
    slots_[i].paper = papers[i];
    order.push_back(static_cast<int>(i));
  }
  Relink(order);
}

std::vector<int> CustomPaperTable::Listed() const {
  std::vector<int> order;
  // A slot is listed once at most; the bound guards against a cycle all the same.
  for (int slot = head_; slot >= 0 && order.size() < slots_.size(); slot = slots_[static_cast<size_t>(slot)].next) {
    order.push_back(slot);
  }
  return order;
}

std::optional<int> CustomPaperTable::FindCode(int code) const {
  for (int slot : Listed()) {
    if (At(slot).code == code) return slot;
  }
  return std::nullopt;
}

std::optional<int> CustomPaperTable::AddUnlinked(CustomPaper paper) {
  // Only slots marked kFree qualify. Listed slots (next is a slot or kEnd) and unlinked ones
  // (kUnlinked) are skipped.
  const auto free = std::find_if(slots_.begin(), slots_.end(), [](const Slot& s) { return s.next == kFree; });
  if (free == slots_.end()) return std::nullopt;
  free->paper = std::move(paper);
  free->next = kUnlinked;
  return static_cast<int>(free - slots_.begin());
}

void CustomPaperTable::Free(int slot) { slots_.at(static_cast<size_t>(slot)) = Slot{}; }

void CustomPaperTable::Relink(std::span<const int> order) {
  std::array<bool, kMaxCustomPapers> listed{};
  head_ = kEnd;
  // link points at the field that receives the next listed slot: head_ first, then each listed
  // slot's next. For example, order {4, 1} gives head_ = 4, slots_[4].next = 1 and slots_[1].next
  // = kEnd.
  int* link = &head_;
  for (int slot : order) {
    // Out-of-range and repeated slots are skipped, so each slot is listed at most once.
    if (slot < 0 || static_cast<size_t>(slot) >= slots_.size() || listed[static_cast<size_t>(slot)]) continue;
    listed[static_cast<size_t>(slot)] = true;
    *link = slot;
    link = &slots_[static_cast<size_t>(slot)].next;
  }
  *link = kEnd;
  // Slots left out of the order, unlinked ones included, lose their papers.
  for (size_t i = 0; i < slots_.size(); ++i) {
    if (!listed[i]) slots_[i] = Slot{};
  }
}

}  // namespace marvo::ui
