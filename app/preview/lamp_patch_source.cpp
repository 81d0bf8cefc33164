/*
 * Keeps the two callbacks that patch() and place() pass calls on to.
 */
#include "app/preview/lamp_patch_source.h"

#include <utility>

LampPatchSource::LampPatchSource(Getter patch, Placer place, QObject* parent)
    : QObject(parent), patch_(std::move(patch)), place_(std::move(place)) {
    setObjectName(QStringLiteral("LampPatchSource"));
}
