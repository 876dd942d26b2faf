#!/bin/sh
# Makes the signature checks' fixtures in the directory $1: two OpenPGP keys and two code-signing
# certificates (the publisher's and another's), and for each installer kind a file signed by the
# publisher, one signed by the other, one left unsigned and one changed by a byte after signing.
#   publisher.gpg          the publisher's exported public key (binary)
#   publisher.sha256       the SHA-256 fingerprint of the publisher's certificate
#   <kind>-{signed,other,unsigned,changed}.<kind>   for kind in appimage deb exe msi
# Every file holds the text ZELVI-FIXTURE-CONTENT in a part that its signature covers; "changed" has one
# byte of it changed.
set -eu
out=$1
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out"
cd "$out"
export GNUPGHOME="$out/gnupg"
mkdir -m 700 "$GNUPGHOME"
# gpg needs an agent for the private keys; it must not outlive the fixtures.
trap 'gpgconf --kill gpg-agent 2> /dev/null || true' EXIT
. "$here/own_gpg_agent.sh"
marker=ZELVI-FIXTURE-CONTENT

gpg --batch -q --passphrase '' --quick-gen-key 'Zelvi Test Publisher <publisher@zelvi.example>' ed25519 sign never
gpg --batch -q --passphrase '' --quick-gen-key 'Someone Else <other@zelvi.example>' ed25519 sign never
gpg --batch -q --export publisher@zelvi.example > publisher.gpg

# sign_with <who> <data> <signature>: a detached signature, armored when the name ends in .asc.
sign_with() {
  case $3 in
    *.asc) gpg --batch -q --yes --local-user "$1@zelvi.example" --armor --detach-sign -o "$3" "$2" ;;
    *) gpg --batch -q --yes --local-user "$1@zelvi.example" --detach-sign -o "$3" "$2" ;;
  esac
}

# change_marker <file>: the marker's first letter becomes another, in place.
change_marker() {
  at=$(grep -boa "$marker" "$1" | head -n 1 | cut -d: -f1)
  printf 'X' | dd of="$1" bs=1 seek="$at" conv=notrunc status=none
}

# AppImage: an ELF file with the two sections, blank, then the digest with them blank signed into
# .sha256_sig in place.
printf '%s' "$marker" > marker.bin
head -c 1024 /dev/zero > blank-sig
head -c 4096 /dev/zero > blank-key
objcopy --add-section .zelvi_marker=marker.bin --add-section .sha256_sig=blank-sig --add-section .sig_key=blank-key \
  /bin/true appimage-unsigned.appimage
section_offset() {
  echo $((0x$(objdump -h "$1" | awk -v name="$2" '$2 == name { print $6 }')))
}
sig_at=$(section_offset appimage-unsigned.appimage .sha256_sig)
for who in publisher other; do
  name=appimage-$([ $who = publisher ] && echo signed || echo other).appimage
  cp appimage-unsigned.appimage "$name"
  printf '%s' "$(sha256sum appimage-unsigned.appimage | cut -c1-64)" > digest
  sign_with $who digest signature.asc
  dd if=signature.asc of="$name" bs=1 seek="$sig_at" conv=notrunc status=none
done
cp appimage-signed.appimage appimage-changed.appimage
change_marker appimage-changed.appimage

# Debian package: built uncompressed, so the marker stands in data.tar as it is; the origin signature over
# debian-binary, control.tar and data.tar is appended as the member _gpgorigin.
mkdir -p pkg/DEBIAN pkg/usr/share/zelvi-fixture
printf 'Package: zelvi-fixture\nVersion: 1.0\nArchitecture: all\nMaintainer: Zelvi <publisher@zelvi.example>\nDescription: fixture\n' \
  > pkg/DEBIAN/control
printf '%s\n' "$marker" > pkg/usr/share/zelvi-fixture/marker.txt
dpkg-deb -Znone --root-owner-group --build pkg deb-unsigned.deb > /dev/null
mkdir members
(cd members && ar x ../deb-unsigned.deb && cat debian-binary control.tar* data.tar* > ../deb-signed-data)
for who in publisher other; do
  name=deb-$([ $who = publisher ] && echo signed || echo other).deb
  cp deb-unsigned.deb "$name"
  sign_with $who deb-signed-data _gpgorigin
  ar q "$name" _gpgorigin
done
cp deb-signed.deb deb-changed.deb
change_marker deb-changed.deb

# Authenticode: a tiny PE program and an empty MSI database, each signed by osslsigncode.
for who in publisher other; do
  openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -keyout $who.key -out $who.crt -days 30 \
    -subj "/CN=Zelvi Test $who" -addext extendedKeyUsage=codeSigning 2> /dev/null
done
openssl x509 -in publisher.crt -outform DER | sha256sum | cut -c1-64 > publisher.sha256
printf '.globl _start\n.text\n_start:\n ret\n.data\n.ascii "%s"\n' "$marker" > program.s
x86_64-w64-mingw32-as -o program.o program.s
x86_64-w64-mingw32-ld -o exe-unsigned.exe program.o --entry=_start --subsystem console
msibuild msi-unsigned.msi -s "$marker" Zelvi 'x64;1033' '{6d4a1b54-8c1e-4c5e-9a43-2f0c7b1d9e01}'
for kind in exe msi; do
  osslsigncode sign -certs publisher.crt -key publisher.key -in $kind-unsigned.$kind -out $kind-signed.$kind > /dev/null
  osslsigncode sign -certs other.crt -key other.key -in $kind-unsigned.$kind -out $kind-other.$kind > /dev/null
  cp $kind-signed.$kind $kind-changed.$kind
  change_marker $kind-changed.$kind
done
