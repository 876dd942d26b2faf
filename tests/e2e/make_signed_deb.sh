#!/bin/sh
# Makes a Debian package of about <size> bytes, signed with the debsigs origin signature by the publisher
# of the fixtures that tests/installer_signature/make_fixtures.sh made in <fixtures>.
#   make_signed_deb.sh <fixtures> <out.deb> <size>
set -eu
fixtures=$1
out=$2
size=$3
export GNUPGHOME="$fixtures/gnupg"
trap 'gpgconf --kill gpg-agent 2> /dev/null || true' EXIT
. "$(dirname "$0")/../installer_signature/own_gpg_agent.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/zv-signed-deb.XXXXXX")
mkdir -p "$work/pkg/DEBIAN" "$work/pkg/usr/share/zelvi-e2e" "$work/members"
printf 'Package: zelvi-e2e\nVersion: 1.0\nArchitecture: all\nMaintainer: Zelvi <publisher@zelvi.example>\nDescription: e2e\n' \
  > "$work/pkg/DEBIAN/control"
head -c "$size" /dev/urandom > "$work/pkg/usr/share/zelvi-e2e/payload"
dpkg-deb -Znone --root-owner-group --build "$work/pkg" "$out" > /dev/null
(cd "$work/members" && ar x "$out" && cat debian-binary control.tar* data.tar* > ../signed-data)
gpg --batch -q --yes --local-user publisher@zelvi.example --detach-sign -o "$work/_gpgorigin" "$work/signed-data"
(cd "$work" && ar q "$out" _gpgorigin)
rm -rf "$work"
