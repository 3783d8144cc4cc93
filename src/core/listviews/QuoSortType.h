// SPDX-License-Identifier: MIT
#pragma once
// The nine orderings of a window's task list. The setting "taskListSortType" stores a type as
// its number (File 0 to Alphabetical 8).
//
// A value read from a damaged setting may name none of them (a number above 8): it is kept as
// it was read, so that no menu item is ticked for it and the status bar shows the number, and
// it orders like File. ordering() is the one place that decides so.

#include <QtGlobal>

#include <iterator>
#include <optional>

enum class QuoSortType : qint64 {
    File = 0,
    Priority = 1,
    Project = 2,
    Context = 3,
    DueDate = 4,
    CreationDate = 5,
    CompletionDate = 6,
    ThresholdDate = 7,
    Alphabetical = 8,
};

namespace QuoSortTypes {

// Every type, in menu order.
inline constexpr QuoSortType all[] = {
    QuoSortType::File,         QuoSortType::Priority,       QuoSortType::Project,
    QuoSortType::Context,      QuoSortType::DueDate,        QuoSortType::CreationDate,
    QuoSortType::CompletionDate, QuoSortType::ThresholdDate, QuoSortType::Alphabetical,
};
inline constexpr qsizetype count = qsizetype(std::size(all));

// The number the setting stores for the type.
constexpr qint64 number(QuoSortType type) { return qint64(type); }
// Whether the value names one of the nine types.
constexpr bool isKnown(QuoSortType type) { return number(type) >= 0 && number(type) < count; }
// The type a value orders by: itself, or File for a value that names no type.
constexpr QuoSortType ordering(QuoSortType type) { return isKnown(type) ? type : QuoSortType::File; }
// The value of a stored number: a negative one is File, any other is kept (see above).
constexpr QuoSortType fromStored(qint64 stored) { return stored < 0 ? QuoSortType::File : QuoSortType(stored); }
// The type for a menu tag or combo-box index 0 to 8; none for any other number.
constexpr std::optional<QuoSortType> fromIndex(qint64 index)
{
    return index >= 0 && index < count ? std::optional<QuoSortType>(all[index]) : std::nullopt;
}

} // namespace QuoSortTypes
