#!/usr/bin/env bash
# Installs every Debian package the project needs. Idempotent, non-interactive; run as root.
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive

pkgs=(
  # build
  build-essential cmake ninja-build pkg-config git
  # audio and codecs
  libmad0-dev libvorbisidec-dev libasound2-dev libavcodec-dev libavutil-dev
  # the FLAC, Opus and AAC plug-in
  libavformat-dev libswresample-dev
  # network
  libcurl4-openssl-dev libssl-dev
  # JSON answers of the lyrics download
  nlohmann-json3-dev
  # lyrics stored inside tracks
  libtag1-dev
  # user interface
  qt6-base-dev qt6-base-dev-tools libgl-dev
  # the display's power (DPMS)
  libx11-dev libxext-dev
  # decoder plug-in
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev gstreamer1.0-plugins-base
  gstreamer1.0-plugins-good gstreamer1.0-plugins-ugly gstreamer1.0-libav
  # tests, fuzzing, benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev clang-14 libclang-rt-14-dev
  # fixtures and test peers
  sox lame vorbis-tools ffmpeg xvfb xauth dbus x11-utils
  # key presses sent to a test X server
  libxtst-dev
)

missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "deps: all ${#pkgs[@]} packages present"
  exit 0
fi
echo "deps: installing ${missing[*]}"
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
