#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Runs inside the fresh Debian 12 root (tests/package/run chroots here): installs the package,
# starts vexmo under Xvfb with the simulated mouse as an ordinary user, then removes the package
# and looks for what is left. Prints "ok ..." / "FAIL ..." lines and "measure ..." lines.
set -uo pipefail
export DEBIAN_FRONTEND=noninteractive LC_ALL=C.UTF-8 PATH=/usr/sbin:/usr/bin:/sbin:/bin
deb=$1
user=tester
home=/home/$user
data=$home/.config/QuorvaneData20230718A

failures=0
check() {
  local what=$1
  shift
  if "$@"; then echo "ok    $what"; else echo "FAIL  $what"; failures=$((failures + 1)); fi
}
# wait_for SECONDS COMMAND...: true once the command succeeds.
wait_for() {
  local limit=$(($1 * 10))
  shift
  for ((i = 0; i < limit; i++)); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}
# Run in the background (as_user ... &), it becomes the program itself, so $! is its pid.
as_user() { exec setpriv --reuid=$user --regid=$user --init-groups env -i HOME=$home USER=$user \
  PATH=/usr/bin:/bin LANG=C.UTF-8 "$@"; }

# What the system holds, apart from what apt and dpkg keep about themselves, logs, caches and
# the volatile folders.
snapshot() {
  find / -xdev \( -path /proc -o -path /sys -o -path /dev -o -path /run -o -path /tmp \
    -o -path /var/lib/dpkg -o -path /var/lib/apt -o -path /var/cache -o -path /var/log \
    -o -path /root \) -prune -o -print | sort
}

# The packages installed, one name a line.
installed_packages() { dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' | awk '$1 == "ii" { print $2 }' | sort; }

id $user >/dev/null 2>&1 || useradd -m -s /bin/bash $user
snapshot >/tmp/before
installed_packages >/tmp/packages-before

start=$(date +%s)
if ! apt-get install -y -q --no-install-recommends "$deb" >/tmp/apt.log 2>&1; then
  # The package lists of a cached root may be older than the archive.
  apt-get update -q >>/tmp/apt.log 2>&1
  apt-get install -y -q --no-install-recommends "$deb" >>/tmp/apt.log 2>&1 || { tail -n 30 /tmp/apt.log; }
fi
echo "measure install: $(($(date +%s) - start)) s (the package and its dependencies)"
check "the package installs with its dependencies" bash -c "dpkg-query -W -f='\${Status}' vexmo | grep -qx 'install ok installed'"
echo "measure installed size: $(dpkg-query -W -f='${Installed-Size}' vexmo) KiB"
check "nothing under /usr/local" bash -c '! dpkg -L vexmo | grep -q "^/usr/local"'
for f in /usr/bin/vexmo /usr/bin/vexmoctl /usr/bin/vexmo-mouse-sim /usr/lib/udev/rules.d/70-vexmo.rules \
  /usr/share/applications/org.vexmo.vexmo.desktop /usr/share/metainfo/org.vexmo.vexmo.metainfo.xml \
  /usr/share/icons/hicolor/48x48/apps/vexmo.png /usr/share/man/man1/vexmo.1.gz \
  /usr/share/vexmo/config/Lan_EN.txt /usr/share/vexmo/skins; do
  check "installed: $f" test -e "$f"
done

# udev reads the rule without complaint. A test device of the mouse cannot be made here, so
# only the parsing is checked (tests/package/run reads what the rule matches).
udev_out=$(udevadm test /devices/virtual/mem/null 2>&1)
check "udevadm reads the rule" grep -q '70-vexmo.rules' <<<"$udev_out"
check "udevadm finds nothing wrong in it" bash -c '! grep -i "70-vexmo.rules.*\(invalid\|error\|unknown\)" <<<"$1"' _ "$udev_out"

# ---- the program under Xvfb, with the simulated mouse ---------------------------------------
# The root shares the machine's abstract socket names: a display number of its own, and no
# abstract socket, so that neither this server nor its clients meet another server of the host.
disp=:$((5000 + $$ % 1000))
Xvfb $disp -screen 0 1280x800x24 -nolisten tcp -nolisten local >/tmp/xvfb.log 2>&1 &
xvfb=$!
wait_for 10 xdpyinfo -display $disp
socket=$home/mouse.sock
as_user vexmo-mouse-sim serve --socket "$socket" --cable >/tmp/sim.log 2>&1 &
sim=$!
wait_for 10 test -S "$socket"
started=$(date +%s%N)
as_user DISPLAY=$disp VEXMO_MOUSE_SIM="$socket" vexmo >/tmp/vexmo.log 2>&1 &
vexmo=$!
# A top-level window of the process just started, titled "vexmo" or, with the simulated mouse,
# "vexmo (simulated mouse)" (the first argument).
window() {
  local id title=${1:-vexmo}
  for id in $(xwininfo -display $disp -root -tree | grep -F "\"$title\": (\"vexmo\" \"vexmo\")" | awk '{print $1}'); do
    xprop -display $disp -id "$id" _NET_WM_PID | grep -q "= $vexmo\$" && return 0
  done
  return 1
}
check "vexmo's window appears, saying that the mouse is simulated" wait_for 30 window "vexmo (simulated mouse)"
echo "measure window: $((($(date +%s%N) - started) / 1000000)) ms from start to the mapped window"
check "first run: the language files are copied" test -s "$data/config/Lan_EN.txt"
check "first run: the settings files are there" wait_for 10 test -s "$data/config/LanSetting.ini"
echo "measure first-run files: $(cd "$data" && find . -type f | sort | tr '\n' ' ')"
check "vexmo talked to the simulated mouse" bash -c \
  "[ \$(setpriv --reuid=$user --regid=$user --init-groups vexmo-mouse-sim ctl --socket $socket log | grep -c .) -gt 0 ]"
kill -TERM $vexmo
check "vexmo ends on SIGTERM" wait_for 10 bash -c "! kill -0 $vexmo"
kill $sim 2>/dev/null

# Without VEXMO_MOUSE_SIM the program starts no simulated mouse: it looks for hidraw only.
as_user DISPLAY=$disp vexmo >/tmp/vexmo2.log 2>&1 &
vexmo=$!
check "vexmo starts without the simulated mouse" wait_for 30 window
children=$(cat /proc/$vexmo/task/*/children 2>/dev/null | tr -s ' \n' ' ')
check "vexmo started no other program (children: '${children# }')" [ -z "${children// /}" ]
check "vexmo said nothing of a simulated mouse" bash -c '! grep -qi "simulated" /tmp/vexmo2.log'
kill -TERM $vexmo
wait_for 10 bash -c "! kill -0 $vexmo"
kill $xvfb 2>/dev/null
wait 2>/dev/null

# ---- removal ----------------------------------------------------------------------------------
apt-get purge -y -q vexmo >/tmp/purge.log 2>&1
apt-get autoremove --purge -y -q >>/tmp/purge.log 2>&1
# autoremove keeps a dependency that also satisfies another package's alternatives (the caption
# fonts do fontconfig's): what the install brought in goes with the package here.
brought=$(comm -13 /tmp/packages-before <(installed_packages) | tr '\n' ' ')
echo "measure dependencies left by autoremove: ${brought:-none}"
[ -z "${brought// /}" ] || apt-get purge -y -q $brought >>/tmp/purge.log 2>&1
check "the package is purged" bash -c '! dpkg-query -W -f="\${Status}" vexmo 2>/dev/null | grep -q installed'
snapshot >/tmp/after
left=$(comm -13 /tmp/before /tmp/after | grep -v "^$home\(/\|$\)")
check "nothing is left but the user's data" [ -z "$left" ]
[ -z "$left" ] || sed 's/^/      left: /' <<<"$left" | head -n 40
gone=$(comm -23 /tmp/before /tmp/after)
check "nothing that was there before is gone" [ -z "$gone" ]
[ -z "$gone" ] || sed 's/^/      gone: /' <<<"$gone" | head -n 40
check "the user's data stays" test -s "$data/config/Lan_EN.txt"

if [ "$failures" -ne 0 ]; then
  for f in /tmp/vexmo.log /tmp/vexmo2.log /tmp/sim.log; do
    echo "--- $f"
    tail -n 20 "$f"
  done
fi
exit $((failures != 0))
