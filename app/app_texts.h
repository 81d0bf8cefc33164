/*
 * The program's title with its version, in a long and a short form.
 */
#pragma once

inline constexpr char kAppTitle[] = "Varolux Version 1.02";
inline constexpr char kFormCaption[] = "Varolux 1.02";
