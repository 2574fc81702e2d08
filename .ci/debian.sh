#!/usr/bin/env bash
# Builds the Debian source package of the committed code and checks it as the archive does:
# sbuild in a clean chroot, lintian on the source and the binaries, blhc on the build log,
# autopkgtest and piuparts in clean testbeds, and reprotest, which builds it twice under
# varied environments and compares the packages. Fails when any of these fails. The chroots
# are made with mmdebstrap from this machine's own apt sources; the results are left in
# build-debian/. It installs the tools it needs when missing (.ci/install.sh), and adds
# the /etc/subuid and /etc/subgid lines that sbuild's unshare mode needs, which it takes out
# again at the end.
# The functions below run through step, out of shellcheck's sight.
# shellcheck disable=SC2317
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD

bash .ci/install.sh debian
sudo=()
[ "$(id -u)" = 0 ] || sudo=(sudo)

work=$(mktemp -d)
# Every tool's scratch files go there too, and go with it: lintian leaves some behind.
export TMPDIR=$work
out=$top/build-debian
user=$(id -un)
added=() created=()
# Takes out the subordinate id lines this run added, and the files it made for them, and the
# scratch folder.
cleanup() {
  local file
  for file in "${added[@]}"; do
    "${sudo[@]}" sed -i "/^$user:100000:65536\$/d" "$file"
  done
  for file in "${created[@]}"; do
    "${sudo[@]}" rm -f "$file"
  done
  # Not into a file system still mounted there, such as the /sys of an mmdebstrap cut short.
  rm -rf --one-file-system "$work"
}
trap cleanup EXIT
for file in /etc/subuid /etc/subgid; do
  [ -e "$file" ] || created+=("$file")
  if ! grep -qs "^$user:" "$file"; then
    echo "$user:100000:65536" | "${sudo[@]}" tee -a "$file" >/dev/null
    added+=("$file")
  fi
done

# The version of the newest entry of debian/changelog, and its upstream part.
version=$(dpkg-parsechangelog -S Version)
upstream=${version%-*}
commit=$(git rev-parse HEAD)
rm -rf "$out"
mkdir -p "$out"
log=$out/logs
mkdir -p "$log"

# Runs step $1, the command after it, with its output in logs/$1.log; prints how long it took,
# and on failure the end of the log.
step() {
  local name=$1 start=$SECONDS code=0
  shift
  "$@" >"$log/$name.log" 2>&1 || code=$?
  if [ "$code" = 0 ]; then
    echo "debian: $name passed in $((SECONDS - start)) s"
  else
    tail -n 60 "$log/$name.log"
    echo "debian: $name failed with status $code after $((SECONDS - start)) s; build-debian/logs/$name.log"
  fi
  return "$code"
}

# The chroots, from this machine's apt sources: one to build in; a minimal one with apt's
# lists kept and apt-utils, which autopkgtest's unshare runner needs, to test in; and a plain
# minimal one for piuparts, on which nothing but the package leaves a file behind.
mapfile -t sources < <(ls /etc/apt/sources.list /etc/apt/sources.list.d/*.list \
  /etc/apt/sources.list.d/*.sources 2>/dev/null || true)
buildd() {
  mmdebstrap --variant=buildd bookworm "$work/buildd.tar" "${sources[@]}"
}
testbeds() {
  local pid code=0
  mmdebstrap --variant=minbase --include=apt-utils --skip=cleanup/apt/lists bookworm \
    "$work/testbed.tar.gz" "${sources[@]}" &
  pid=$!
  mmdebstrap --variant=minbase bookworm "$work/minbase.tar.gz" "${sources[@]}" || code=1
  wait "$pid" || code=1
  return "$code"
}

# The upstream tarball is the commit as git archive writes it, as uscan makes it from a tag;
# the source package adds debian/ to it.
source_package() {
  git archive --format=tar --prefix="batch-$upstream/" "$commit" | gzip -9n \
    >"$work/batch_$upstream.orig.tar.gz"
  tar -C "$work" -xzf "$work/batch_$upstream.orig.tar.gz"
  (cd "$work" && dpkg-source -b "batch-$upstream" &&
    cp "batch_$upstream.orig.tar.gz" "batch_$version".* "$out/")
}

# reprotest builds the source package twice on this machine, the second time with every
# variation it has but user_group, which needs sudo and a second user account, and compares
# the packages; when they are the same it prints their SHA-256 sums. domain_host runs unshare
# as root, without sudo. (Its --store-dir fails on a good result: reprotest 0.7.23 replaces
# the second build's folder with a link to the first and then removes it again.)
reprotest_builds() {
  reprotest --verbosity=1 --vary=-user_group,domain_host.use_sudo=0 --no-diffoscope \
    "$out/batch_$version.dsc" -- null
}

# The packages sbuild made must be the same bytes as reprotest's.
same_packages() {
  grep -E '^[0-9a-f]{64}  \./' "$log/reprotest.log" | (cd "$out" && sha256sum --check)
}

# lintian on the source and the binaries: every tag it reports at any level, experimental and
# pedantic ones included, is overridden with a reason in debian/source/lintian-overrides, but
# the warning an upload that closes no bug gets.
lint() {
  local code=0
  lintian --pedantic -I -E --fail-on error,warning \
    --suppress-tags initial-upload-closes-no-bugs "$changes" >"$work/lintian" 2>&1 || code=$?
  cat "$work/lintian"
  grep -v '^running with root privileges is not recommended!$' "$work/lintian" | grep -q . &&
    code=1
  return "$code"
}

# debian/watch, pointed at a clone of this repository, finds the release tag of the version
# (made in the clone when the repository has none yet) and reads the version from it.
watch() {
  git clone -q "$top" "$work/repository"
  git -C "$work/repository" rev-parse -q --verify "refs/tags/v$upstream" >/dev/null ||
    git -C "$work/repository" tag "v$upstream" "$commit"
  sed "s|https://[^ ]*\.git|file://$work/repository|" debian/watch >"$work/watch"
  (cd "$work/repository" && uscan --report --watchfile "$work/watch" --package batch \
    --upstream-version 0) | tee "$work/uscan"
  grep -q "remote site is $upstream," "$work/uscan"
}

# sbuild waits only for its own chroot; the testbeds are made while it builds.
status=0
step buildd buildd &
buildd_made=$!
step source source_package || exit 1
step reprotest reprotest_builds &
reprotested=$!
wait "$buildd_made" || status=1
step testbeds testbeds &
testbeds_made=$!

cd "$out"
changes=batch_${version}_$(dpkg --print-architecture).changes
# One job at a time: in the log of a parallel make, a compiler's command line can stand apart
# from the line that announces it, which blhc takes for a build that hides its commands.
if [ "$status" = 0 ] && step sbuild sbuild --chroot-mode=unshare --chroot="$work/buildd.tar" \
  --dist=unstable --source --jobs=1 --no-run-lintian --no-run-piuparts --no-run-autopkgtest \
  "batch_$version.dsc"; then
  step lintian lint || status=1
  # sbuild writes its log to a file, not to the terminal.
  step blhc blhc --debian --all --line-numbers "${changes%.changes}.build" || status=1
  if wait "$testbeds_made"; then
    # The two testbeds side by side: autopkgtest mostly compiles, piuparts mostly runs apt.
    step autopkgtest autopkgtest --output-dir "$out/autopkgtest" "$changes" -- \
      unshare --tarball "$work/testbed.tar.gz" &
    tested=$!
    step piuparts "${sudo[@]}" piuparts --basetgz="$work/minbase.tar.gz" --keep-sources-list \
      --distribution=bookworm "$(dcmd --deb "$changes" | grep -v -- -dbgsym_)" || status=1
    wait "$tested" || status=1
  else
    status=1
  fi
else
  wait "$testbeds_made" || true
  status=1
fi
wait "$reprotested" || status=1
[ "$status" = 0 ] && { step same same_packages || status=1; }
cd "$top"
step watch watch || status=1
[ "$status" = 0 ] && echo "debian: the source package and its checks passed; build-debian/ holds them"
exit "$status"
