#!/usr/bin/env bash
# Installs the Debian packages that are missing, then configures and builds into build/.
# The programs and the files they need at run time end up in build/bin/.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev libicu-dev
  libsqlite3-dev sqlite3 libcurl4-openssl-dev
  qt6-base-dev qt6-webengine-dev libgl-dev qt6-translations-l10n
  opencc libopencc-dev libopencc-data libgumbo-dev unicode-data python3 python3-pil
  libimecore-dev libfcitx5utils-dev libime-data-language-model
  fonts-noto-cjk xvfb xauth
)
bash scripts/install_missing.sh "${packages[@]}"

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQINGHE_WERROR=ON >/dev/null
cmake --build build -j "$(nproc)"
