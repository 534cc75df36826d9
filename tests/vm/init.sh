#!/bin/busybox sh
# SPDX-License-Identifier: GPL-2.0-or-later
# /init of the kernel test's initramfs. Kernel messages go to the console (ttyS0); everything
# the host checks goes to the second serial port (ttyS1) as blocks:
#   == step NAME
#   out: ... / err: ... / log: ...
#   == end NAME rc=N ms=T
# Every step runs under a timeout, and the VM powers off at the end whatever happened.

/bin/busybox mkdir -p /proc /sys /dev /tmp /usr/sbin /sbin /usr/bin
/bin/busybox --install -s
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev 2>/dev/null
mount -t tmpfs tmpfs /tmp
export PATH=/usr/bin:/bin:/sbin:/usr/sbin HOME=/root LANG=C
mkdir -p /root

out=/dev/ttyS1
stty -F $out raw -echo 2>/dev/null
say() { echo "$*" >"$out"; }
now() { vexmo-uhid-mouse now; }

# run NAME SECONDS COMMAND...: the command's output and exit status as one block.
run() {
  name=$1 limit=$2
  shift 2
  start=$(now)
  timeout -s KILL "$limit" "$@" >/tmp/out 2>/tmp/err
  rc=$?
  end=$(now)
  say "== step $name"
  sed 's/^/out: /' /tmp/out >"$out"
  sed 's/^/err: /' /tmp/err >"$out"
  say "== end $name rc=$rc ms=$((end - start)) start=$start"
}

# mouse OPTIONS...: starts the uhid mouse in the background and waits for its "ready" line.
mouse() {
  rm -f /tmp/mouse.out
  vexmo-uhid-mouse serve --seconds 60 "$@" >/tmp/mouse.out 2>/tmp/mouse.err &
  mouse_pid=$!
  i=0
  while [ $i -lt 100 ] && ! grep -q '^ready' /tmp/mouse.out 2>/dev/null; do
    sleep 0.1
    i=$((i + 1))
  done
  say "mouse $* -> $(grep '^ready' /tmp/mouse.out || echo 'not ready')"
}

# unmouse: ends the uhid mouse (its device goes with it) and passes on its log.
unmouse() {
  kill "$mouse_pid" 2>/dev/null
  i=0
  while [ $i -lt 50 ] && kill -0 "$mouse_pid" 2>/dev/null; do
    sleep 0.1
    i=$((i + 1))
  done
  kill -9 "$mouse_pid" 2>/dev/null
  sed 's/^/mouse-err: /' /tmp/mouse.err >"$out"
}

say "== boot uptime=$(cut -d' ' -f1 /proc/uptime) kernel=$(uname -r)"
for m in hid uhid hid-generic; do
  modprobe "$m" || say "modprobe $m failed"
done

# The program's own enumeration and link tests over the kernel's sysfs and hidraw nodes.
run kernel_hidraw_tests 120 kernel_hidraw_tests --gtest_brief=1 --gtest_color=no

mouse --link cable
run info-cable 20 vexmoctl info
unmouse

mouse --link receiver
run info-receiver 20 vexmoctl info
unmouse

mouse --link cable --log /tmp/apply.log
run apply 60 vexmoctl apply /data/custom.psf
unmouse
say "== step apply-log"
sed 's/^/log: /' /tmp/apply.log >"$out"
say "== end apply-log rc=0 ms=0"

mouse --link cable --remove-after 5 --log /tmp/removed.log
run apply-removed 60 vexmoctl apply /data/custom.psf
unmouse
say "== step apply-removed-log"
sed 's/^/log: /' /tmp/removed.log >"$out"
say "== end apply-removed-log rc=0 ms=0"

mouse --link cable --descriptor truncated
run info-truncated 20 vexmoctl info
unmouse

mouse --link cable --descriptor short-feature
run info-short-feature 20 vexmoctl info
unmouse

mouse --link cable --get ignore
run info-never-answers 30 vexmoctl info
unmouse

mouse --link cable --get remove
run info-removed-in-read 30 vexmoctl info
unmouse

say "== done uptime=$(cut -d' ' -f1 /proc/uptime)"
sync
poweroff -f
