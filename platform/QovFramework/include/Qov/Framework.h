#pragma once

// Everything of the framework's data core in one include.
#include <Qov/ByteArray.h>
#include <Qov/Color.h>
#include <Qov/Dictionary.h>
#include <Qov/Exception.h>
#include <Qov/LuaSerializer.h>
#include <Qov/Object.h>
#include <Qov/Progress.h>
#include <Qov/Rect.h>
#include <Qov/Size.h>
#include <Qov/Testable.h>
#include <Qov/ThreadGraph.h>
#include <Qov/Value.h>
#include <Qov/ValueArray.h>
