#pragma once
// Where the tests find the files of the source tree: the fixtures and the product's assets.
// The folders are compiled into one small library, so the tests' own objects do not depend on
// where the tree is checked out and a fresh clone reuses the compiler cache.

#include <QString>
#include <string>
#include <string_view>

namespace vitrel::testsupport {

/// The fixtures folder of the tests ("…/tests/fixtures"), without a trailing slash.
QString fixturesDir();

/// The product's assets folder in the source tree, without a trailing slash.
QString assetsDir();

/// `relative` under the fixtures folder.
QString fixturePath(std::string_view relative);

/// `relative` under the assets folder.
QString assetPath(std::string_view relative);

/// The whole content of the fixture file `relative`; empty when it cannot be read.
std::string fixtureText(std::string_view relative);

}  // namespace vitrel::testsupport
