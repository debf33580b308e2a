#pragma once

// IDs that hosts store in sessions, automation and saved states: they never change.
namespace ids
{
inline constexpr const char* selectedPad = "pad";
inline constexpr const char* roomSize = "roomSize";
inline constexpr const char* gain = "gain";
inline constexpr const char* stateType = "TUMBALO"; // the tag of the saved state's XML
inline constexpr const char* kitProperty = "kit";   // on the state: the factory kit loaded last
} // namespace ids
