# Sourced by the fixture scripts once GNUPGHOME is set: starts the gpg agent their gpg calls use as a child
# of the script that ends with it, even when the script is killed with SIGKILL and no trap runs. The agent
# that gpg starts by itself detaches, even with --no-detach, and would outlive a killed script; this one
# runs in the foreground (--supervised) on a listening socket made for it, and gets SIGKILL from the
# kernel when the script ends (setpriv --pdeathsig). The script's own trap ends it at a normal exit.
# Where the socket goes when the user has a runtime directory (/run/user/<uid>/gnupg/d.<hash>) is made
# first; without one it is in GNUPGHOME.
gpgconf --create-socketdir > /dev/null 2>&1 || true
agent_socket=$(gpgconf --list-dirs agent-socket)
setpriv --pdeathsig KILL -- perl -MSocket -MPOSIX -e '
  my $path = shift;
  $^F = 3;  # descriptor 3 stays open across exec
  unlink $path;
  socket(my $s, AF_UNIX, SOCK_STREAM, 0) or die "socket: $!";
  bind($s, pack_sockaddr_un($path)) or die "bind $path: $!";
  listen($s, SOMAXCONN) or die "listen: $!";
  fileno($s) == 3 or POSIX::dup2(fileno($s), 3) or die "dup2: $!";
  $ENV{LISTEN_FDS} = 1;
  $ENV{LISTEN_PID} = $$;
  exec @ARGV or die "exec: $!";
' "$agent_socket" gpg-agent --homedir "$GNUPGHOME" --supervised > /dev/null 2> "$GNUPGHOME/agent.log" &
agent_tries=0
until gpg-connect-agent --no-autostart 'GETINFO pid' /bye 2> /dev/null | grep -q '^D '; do
  agent_tries=$((agent_tries + 1))
  if [ $agent_tries -gt 400 ]; then
    echo "gpg-agent did not start:" >&2
    cat "$GNUPGHOME/agent.log" >&2
    exit 1
  fi
  sleep 0.05
done
