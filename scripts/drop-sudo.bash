# Sourced by the scripts that build: one run with sudo from its user's own
# checkout goes on as that user, so that the build is theirs and the game
# does not run as root. Only installing needs root, and install-deps asks
# sudo for it itself.
if ((EUID == 0)) && [[ -n ${SUDO_USER:-} && $SUDO_USER != root && $(stat -c %U .) == "$SUDO_USER" ]]; then
  echo "$(basename "$0"): run with sudo; going on as $SUDO_USER, whose sources these are" >&2
  runtime=/run/user/$(id -u "$SUDO_USER")
  [[ -d $runtime ]] && export XDG_RUNTIME_DIR=$runtime
  exec runuser -u "$SUDO_USER" -- "$PWD/scripts/$(basename "$0")" "$@"
fi
